// Building the export document from the tree's tables: stand-alone
// citations, kept header lines and records, repositories, sources, media
// items nobody links, then couples and persons with their facts, notes,
// citations and media links. Every table is read once in bulk and grouped
// by owner, so the cost grows with the rows, not with the persons times
// their details. Each record carries its kept details brought up to date
// with what the tree holds now: its web links, its record note, and for
// sources and citations their template and citation details.
#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <tuple>
#include <utility>
#include <vector>

#include "export_owner_lists.hpp"
#include "export_records.hpp"
#include "export_sorted_ids.hpp"
#include "primary_mark.hpp"
#include "qvl/core/citation_guidance.hpp"
#include "qvl/core/date.hpp"
#include "qvl/core/note_markup.hpp"
#include "qvl/core/source_template_json.hpp"
#include "qvl/core/template_value_map.hpp"
#include "qvl/core/text_map.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/gedcom/dates.hpp"
#include "qvl/json/large_pages.hpp"
#include "qvl/migrate/exchange_json.hpp"
#include "qvl/migrate/exchange_records.hpp"
#include "qvl/store/media/portraits.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/row_values.hpp"
#include "qvl/store/sources/templates/source_template_records.hpp"
#include "qvl/store/sources/templates/template_links.hpp"
#include "qvl/store/sources/templates/template_state.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::migrate {
namespace {

using store::Row;
using store::StoreError;

// Column reads of the bulk passes: a value of another class than the
// column's own reads as missing (0 for integers).
std::optional<std::string_view> text_view(const Row& row, int index) { return store::text_value(row, index); }

std::optional<std::string> opt_text(const Row& row, int index) {
  auto text = store::text_value(row, index);
  return text ? std::optional<std::string>(std::in_place, *text) : std::nullopt;
}

std::string text_or(const Row& row, int index, std::string_view fallback) {
  return std::string(store::text_value(row, index).value_or(fallback));
}

std::int64_t int_at(const Row& row, int index) { return store::integer_or_zero(row, index); }

std::optional<std::int64_t> opt_int(const Row& row, int index) { return store::integer_value(row, index); }

// A record's cross-reference: its letter and id, written in place.
std::string record_xref(char letter, std::int64_t id) {
  char text[24] = {letter};
  auto end = std::to_chars(text + 1, text + sizeof text, id).ptr;
  return std::string(text, end);
}

std::string person_xref(std::int64_t id) { return record_xref('I', id); }
std::string family_xref(std::int64_t id) { return record_xref('F', id); }

bool has_text(const std::optional<std::string>& text) { return text && !core::trim_white_space(*text).empty(); }

// The store's row loop for the export's bulk reads: `take` cannot fail, and
// a failure is the store's text, as every export error is.
template <class Take>
[[nodiscard]] std::expected<void, std::string> each_row(store::TreeDocument& doc, std::string_view sql,
                                                        store::Params params, Take&& take) {
  auto rows = store::for_each_row(
      doc, sql, params,
      [&](const Row& row) -> std::expected<void, StoreError> {
        take(row);
        return {};
      },
      store::StatementSource::Plain);
  if (!rows) return std::unexpected(store::format_store_error(rows.error()));
  return {};
}

template <class Take>
[[nodiscard]] std::expected<void, std::string> each_row(store::TreeDocument& doc, std::string_view sql, Take&& take) {
  return each_row(doc, sql, {}, std::forward<Take>(take));
}

// The number of rows `count_sql` counts; the store's text on failure.
[[nodiscard]] std::expected<std::size_t, std::string> count_rows(store::TreeDocument& doc, std::string_view count_sql) {
  auto count = store::query_count(doc, count_sql);
  if (!count) return std::unexpected(store::format_store_error(count.error()));
  return static_cast<std::size_t>(std::max<std::int64_t>(*count, 0));
}

// Sizes `lists` for the rows `count_sql` counts: the large tables' rows
// are made once in their list instead of moved at each growth.
template <class Row>
[[nodiscard]] std::expected<void, std::string> reserve_rows(store::TreeDocument& doc, std::string_view count_sql,
                                                            OwnerLists<Row>& lists) {
  auto count = count_rows(doc, count_sql);
  if (!count) return std::unexpected(count.error());
  lists.reserve(*count);
  return {};
}

struct NoteRow {
  std::int64_t id = 0;
  std::string text;  // plain text
  bool is_private = false;
};

struct RecordNoteRow {
  std::string text;  // plain text
  bool is_private = false;
};

// One citation as read, for the records its links become: its columns and
// the kept details it took.
struct CitationRow {
  std::int64_t id = 0;
  std::int64_t source = 0;
  std::optional<std::string> page;
  std::optional<std::string> comment;
  std::optional<std::string> footnote;
  std::optional<std::string> abbreviated;
  std::optional<std::string> template_values;  // none when the column holds "{}"
  bool include_comment = false;
  std::unique_ptr<gedcom::ExchangeExtras> kept;  // when it kept any
};

// One citation of an owner: the row and the link's certainty.
struct CitationRef {
  std::size_t row = 0;
  std::int64_t certainty = 0;
};

// Everything read from the tree, grouped by owner.
struct Tables {
  OwnerLists<gedcom::ExchangeExtras> kept;  // the last one read of an owner counts
  OwnerLists<gedcom::GWebLink> web_links;
  OwnerLists<RecordNoteRow> record_notes;  // the first one of an owner counts
  OwnerLists<NoteRow> notes;
  std::vector<CitationRow> citation_rows;                                 // the citations that links use
  std::unordered_map<std::int64_t, core::CitationExtra> citation_extras;  // by citation
  OwnerLists<CitationRef> citations;                                      // each owner's citations, in order
  OwnerLists<gedcom::GMediaObject> media;
};

// The kept details of one record brought up to date, filled into the new
// record's empty details: the web links and (for records that have one)
// the record note come from the tables, never from what was kept.
void refresh_record_extras(Tables& tables, std::string_view kind, std::int64_t id, gedcom::ExchangeExtras& extras) {
  const OwnerKey key = key_of(kind, id);
  extras.record_note.reset();
  extras.note_private = false;
  const std::span<const gedcom::GWebLink> links = tables.web_links.of(key);
  extras.web_links.assign(links.begin(), links.end());
  if (kind != "person" && kind != "relationship" && kind != "fact") {
    if (auto notes = tables.record_notes.of(key); !notes.empty()) {
      extras.record_note = notes.front().text;
      extras.note_private = notes.front().is_private;
    }
  }
}

// The same, from the kept details the record takes: each record takes them
// once, and the entry goes with them, so the details are never held twice.
void take_record_extras(Tables& tables, std::string_view kind, std::int64_t id, gedcom::ExchangeExtras& extras) {
  if (auto kept = tables.kept.take(key_of(kind, id)); !kept.empty()) extras = std::move(kept.back());
  refresh_record_extras(tables, kind, id, extras);
}

// The record note's text for a NOTE line: none when missing or blank.
std::optional<std::string> record_note_text(Tables& tables, std::string_view kind, std::int64_t id) {
  auto notes = tables.record_notes.of(key_of(kind, id));
  if (notes.empty() || core::trim_white_space(notes.front().text).empty()) return std::nullopt;
  return notes.front().text;
}

// Reads every record's kept details, keyed by owner. Most records keep
// nothing, and the import stores their details as the text of empty
// details: those rows are passed over by the query instead of read and
// parsed, and the record starts from empty details all the same. The
// store's text on failure.
[[nodiscard]] std::expected<void, std::string> read_kept_details(store::TreeDocument& doc, Tables& tables) {
  const std::string nothing_kept = extras_to_json_text(gedcom::ExchangeExtras{});
  // Nearly every setting of a tree is a record's kept details, and nearly
  // all of those hold nothing: walking the table itself and leaving the
  // few other settings to the name test here costs far less than the name
  // index with a look-up of each row it finds.
  constexpr std::string_view prefix = "gedcom-extra:";
  auto read = each_row(doc, "SELECT name, value FROM setting NOT INDEXED WHERE value <> ?1", {nothing_kept},
                       [&](const Row& row) {
                         auto name = text_view(row, 0);
                         auto value = text_view(row, 1);
                         if (!name || !value || !name->starts_with(prefix)) return;
                         // "gedcom-extra:{kind}:{id}"; kept details that no longer read only
                         // lose their own lines.
                         std::string_view owner = name->substr(prefix.size());
                         std::size_t colon = owner.rfind(':');
                         if (colon == std::string_view::npos) return;
                         std::int64_t id = 0;
                         std::string_view digits = owner.substr(colon + 1);
                         auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
                         if (error != std::errc() || end != digits.data() + digits.size()) return;
                         auto extras = parse_exchange_extras_json(*value);
                         if (extras) tables.kept.add(key_of(owner.substr(0, colon), id)) = std::move(*extras);
                       });
  tables.kept.finish();
  return read;
}

[[nodiscard]] std::expected<void, std::string> read_links_and_notes(store::TreeDocument& doc, Tables& tables) {
  auto links = each_row(doc, "SELECT target_kind, target_id, title, url FROM web_link ORDER BY link_order, id",
                        [&](const Row& row) {
                          tables.web_links.add(key_of(text_view(row, 0).value_or(""), int_at(row, 1))) = {
                              text_or(row, 2, ""), text_or(row, 3, "")};
                        });
  if (!links) return links;
  tables.web_links.finish();
  auto record_notes = each_row(
      doc, "SELECT target_kind, target_id, text, private, format FROM record_note ORDER BY id", [&](const Row& row) {
        tables.record_notes.add(key_of(text_view(row, 0).value_or(""), int_at(row, 1))) =
            RecordNoteRow{core::note_plain_text(text_view(row, 2).value_or(""), text_view(row, 4).value_or("plain")),
                          int_at(row, 3) != 0};
      });
  if (!record_notes) return record_notes;
  tables.record_notes.finish();
  auto notes = each_row(
      doc, "SELECT target_kind, target_id, id, text, private, format FROM note ORDER BY id", [&](const Row& row) {
        tables.notes.add(key_of(text_view(row, 0).value_or(""), int_at(row, 1))) = {
            int_at(row, 2), core::note_plain_text(text_view(row, 3).value_or(""), text_view(row, 5).value_or("plain")),
            int_at(row, 4) != 0};
      });
  if (!notes) return notes;
  tables.notes.finish();
  return {};
}

using detail::is_primary_mark;

// Removes the primary-photo marks ("_PRIM Y") from the lines kept under a
// link; the other lines keep their order.
void remove_primary_marks(std::vector<gedcom::Node>& lines) { std::erase_if(lines, is_primary_mark); }

// Moves the primary-photo mark of a person's media links to the portrait
// (listed first when `has_portrait`): the other pictures lose theirs, and
// the portrait keeps a mark of its own, has its first "_PRIM" line set to
// "Y", or, when a mark was taken from another picture, gets one first.
void move_primary_mark_to_portrait(std::span<gedcom::GMediaObject> links, bool has_portrait) {
  bool removed = false;
  for (std::size_t k = has_portrait ? 1 : 0; k < links.size(); ++k) {
    gedcom::GMediaObject& link = links[k];
    if (link.files.empty() || !store::places::is_portrait_image_file(link.files.front().file)) continue;
    const std::size_t before = link.link_lines.size();
    remove_primary_marks(link.link_lines);
    removed = removed || link.link_lines.size() != before;
  }
  if (!has_portrait || links.empty()) return;
  std::vector<gedcom::Node>& lines = links.front().link_lines;
  if (std::any_of(lines.begin(), lines.end(), is_primary_mark)) return;
  auto first = std::find_if(lines.begin(), lines.end(), [](const gedcom::Node& line) { return line.tag == "_PRIM"; });
  if (first != lines.end()) {
    first->value = "Y";
  } else if (removed) {
    gedcom::Node mark;
    mark.level = 2;
    mark.tag = "_PRIM";
    mark.value = "Y";
    lines.insert(lines.begin(), std::move(mark));
  }
}

// The media objects: one per item the privacy flag lets through, shared by
// its links; the items that no link uses are the document's own records.
// The identifiers of those that links use go to `linked`.
[[nodiscard]] std::expected<std::vector<gedcom::GMediaObject>, std::string> read_media(
    store::TreeDocument& doc, Tables& tables, bool privacy_active, std::unordered_set<std::string>& linked) {
  std::unordered_map<std::int64_t, gedcom::GMediaObject> objects;
  std::vector<gedcom::GMediaObject> unlinked;
  auto items =
      each_row(doc,
               "SELECT m.id, m.file_name, m.caption, m.description, m.private, "
               "(SELECT value FROM setting WHERE name = 'gedcom_media_file:' || m.id), "
               "EXISTS (SELECT 1 FROM media_link l WHERE l.media_item_id = m.id) FROM media_item m ORDER BY m.id",
               [&](const Row& row) {
                 std::int64_t id = int_at(row, 0);
                 if (privacy_active && int_at(row, 4) != 0) return;
                 gedcom::GMediaFile file;
                 if (auto kept = opt_text(row, 5))
                   if (auto read = parse_gmedia_file_json(*kept)) file = std::move(*read);
                 file.file = text_view(row, 1).value_or("");
                 file.title = opt_text(row, 2);
                 gedcom::GMediaObject object;
                 // Whether the description came from a private note is a kept detail.
                 bool description_private = false;
                 if (auto kept = tables.kept.of(key_of("media_item", id)); !kept.empty())
                   description_private = kept.back().description_private.value_or(kept.back().note_private);
                 take_record_extras(tables, "media_item", id, object.extras);
                 object.extras.description_private = description_private;
                 object.files.push_back(std::move(file));
                 object.id = "M" + std::to_string(id);
                 object.description = opt_text(row, 3);
                 if (int_at(row, 6) != 0) {
                   linked.insert(*object.id);
                   objects.emplace(id, std::move(object));
                 } else {
                   unlinked.push_back(std::move(object));
                 }
               });
  if (!items) return std::unexpected(items.error());
  // The portrait link comes first among a person's links.
  std::unordered_set<std::int64_t> with_portrait;
  auto links = each_row(doc,
                        "SELECT media_item_id, target_kind, target_id, gedcom_extra, private, portrait FROM media_link "
                        "ORDER BY target_kind, target_id, portrait DESC, link_order, media_item_id",
                        [&](const Row& row) {
                          if (privacy_active && int_at(row, 4) != 0) return;
                          auto object = objects.find(int_at(row, 0));
                          if (object == objects.end()) return;
                          gedcom::GMediaObject link = object->second;
                          if (auto kept = opt_text(row, 3))
                            if (auto lines = parse_node_list_json(*kept)) link.link_lines = std::move(*lines);
                          const OwnerKey owner = key_of(text_view(row, 1).value_or(""), int_at(row, 2));
                          if (owner == key_of("person", owner.id) && int_at(row, 5) != 0)
                            with_portrait.insert(owner.id);
                          tables.media.add(owner) = std::move(link);
                        });
  if (!links) return std::unexpected(links.error());
  tables.media.finish();
  tables.media.each_owner([&](const OwnerKey& owner, std::span<gedcom::GMediaObject> person_links) {
    if (owner == key_of("person", owner.id))
      move_primary_mark_to_portrait(person_links, with_portrait.count(owner.id) != 0);
  });
  return unlinked;
}

// The citations, once per link (with the link's certainty as quality) and
// once for every citation no link uses.
// The record of a citation as its links write it, before the link's own
// certainty.
gedcom::GCitationRecord citation_record(Tables& tables, const CitationRow& row) {
  gedcom::GCitationRecord base;
  gedcom::ExchangeExtras& x = base.extras;
  if (row.kept) x = *row.kept;
  refresh_record_extras(tables, "citation", row.id, x);
  gedcom::CitingDetails& citing = x.citing.edit();
  citing.citation_guidance.reset();
  citing.web_address.reset();
  citing.include_web = false;
  citing.reference_note.reset();
  if (auto extra = tables.citation_extras.find(row.id); extra != tables.citation_extras.end()) {
    if (extra->second.guidance) citing.citation_guidance = core::serialize_citation_guidance(*extra->second.guidance);
    citing.web_address = extra->second.web_address;
    citing.include_web = extra->second.include_web;
    citing.reference_note = extra->second.reference_note;
  }
  citing.include_comment = row.include_comment;
  citing.full_reference = row.footnote;
  citing.short_reference = row.abbreviated;
  if (row.template_values)
    citing.template_values = core::parse_field_values(*row.template_values);
  else
    citing.template_values.clear();
  base.source_xref = "S" + std::to_string(row.source);
  base.page = row.page;
  base.note = record_note_text(tables, "citation", row.id);
  if (has_text(row.comment)) base.data_text = row.comment;
  const std::span<const gedcom::GMediaObject> media = tables.media.of(key_of("citation", row.id));
  base.media.assign(media.begin(), media.end());
  return base;
}

// The citations: the records of those no link uses (or only links whose
// kind does not read), once for each such link; the others are kept as
// rows, listed under their owners, and become a record (with the link's
// certainty as quality) when their owner's is built.
[[nodiscard]] std::expected<std::vector<gedcom::GCitationRecord>, std::string> read_citations(store::TreeDocument& doc,
                                                                                              Tables& tables) {
  auto extras =
      each_row(doc, "SELECT name, value FROM setting WHERE name >= 'citation-extra:' AND name < 'citation-extra;'",
               [&](const Row& row) {
                 auto name = text_view(row, 0).value_or("");
                 auto value = opt_text(row, 1);
                 std::string_view digits = std::string_view(name).substr(std::string_view("citation-extra:").size());
                 if (!value || digits.empty() ||
                     !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
                   return;
                 if (auto extra = core::parse_citation_extra_json(*value))
                   tables.citation_extras[std::stoll(std::string(digits))] = *extra;
               });
  if (!extras) return std::unexpected(extras.error());

  // Each citation's links in the order they were made; a link whose kind
  // does not read counts as no link.
  struct CitationLink {
    std::optional<OwnerKey> owner;
    std::int64_t certainty = 0;
  };
  OwnerLists<CitationLink> links_of;  // by citation
  if (auto reserved = reserve_rows(doc, "SELECT count(*) FROM citation_link", links_of); !reserved)
    return std::unexpected(reserved.error());
  if (auto reserved = reserve_rows(doc, "SELECT count(*) FROM citation_link", tables.citations); !reserved)
    return std::unexpected(reserved.error());
  // Nearly every citation is linked, and its row is kept until its owner is
  // written: the rows are made once in their list, mapped in large steps.
  auto citations = count_rows(doc, "SELECT count(*) FROM citation");
  if (!citations) return std::unexpected(citations.error());
  tables.citation_rows.reserve(*citations);
  json::ask_for_large_pages(tables.citation_rows.data(), tables.citation_rows.capacity() * sizeof(CitationRow));
  auto links = each_row(
      doc, "SELECT citation_id, target_kind, target_id, certainty FROM citation_link ORDER BY id", [&](const Row& row) {
        auto citation = opt_int(row, 0);
        if (!citation) return;
        auto kind = text_view(row, 1);
        links_of.add(key_of("citation", *citation)) = {
            kind ? std::optional<OwnerKey>(key_of(*kind, int_at(row, 2))) : std::nullopt, int_at(row, 3)};
      });
  if (!links) return std::unexpected(links.error());
  links_of.finish();

  std::vector<gedcom::GCitationRecord> loose;
  auto rows = each_row(
      doc,
      "SELECT id, master_source_id, page_number, comment, footnote, abbreviated, include_comment, template_values "
      "FROM citation ORDER BY id",
      [&](const Row& row) {
        CitationRow citation;
        citation.id = int_at(row, 0);
        citation.source = int_at(row, 1);
        citation.page = opt_text(row, 2);
        citation.comment = opt_text(row, 3);
        citation.footnote = opt_text(row, 4);
        citation.abbreviated = opt_text(row, 5);
        citation.include_comment = int_at(row, 6) != 0;
        // Most citations hold no template values: "{}" is passed over.
        if (std::string_view values = text_view(row, 7).value_or("{}"); values != "{}")
          citation.template_values.emplace(values);
        if (auto kept = tables.kept.take(key_of("citation", citation.id)); !kept.empty())
          citation.kept = std::make_unique<gedcom::ExchangeExtras>(std::move(kept.back()));
        const std::span<const CitationLink> found = links_of.of(key_of("citation", citation.id));
        if (found.empty()) {
          loose.push_back(citation_record(tables, citation));
          return;
        }
        bool listed = false;
        for (const CitationLink& link : found) {
          if (!link.owner) {
            loose.push_back(citation_record(tables, citation));
            continue;
          }
          tables.citations.add(*link.owner) = {tables.citation_rows.size(), link.certainty};
          listed = true;
        }
        if (listed) tables.citation_rows.push_back(std::move(citation));
      });
  if (!rows) return std::unexpected(rows.error());
  tables.citations.finish();
  return loose;
}

// The media links of a record, moved into `media`.
void take_media(std::vector<gedcom::GMediaObject>& media, Tables& tables, const OwnerKey& key) {
  const std::span<gedcom::GMediaObject> links = tables.media.take(key);
  media.assign(std::make_move_iterator(links.begin()), std::make_move_iterator(links.end()));
}

template <class Record>
void take_media_and_citations(Record& record, Tables& tables, const OwnerKey& key) {
  take_media(record.media, tables, key);
  const std::span<const CitationRef> citations = tables.citations.take(key);
  record.citations.reserve(citations.size());
  for (const CitationRef& ref : citations) {
    gedcom::GCitationRecord& citation =
        record.citations.emplace_back(citation_record(tables, tables.citation_rows[ref.row]));
    if (ref.certainty > 0) citation.quality = static_cast<unsigned>(std::min<std::int64_t>(ref.certainty, 3));
  }
}

// What a fact's type says about how its facts are written.
struct FactTypeRow {
  bool custom = false;
  std::optional<std::string> name;
  bool event_class = false;  // the class ends with "_event"
};

// The fact types by their tag's bytes (facts join them by tag).
[[nodiscard]] std::expected<core::TextMap<FactTypeRow>, std::string> read_fact_types(store::TreeDocument& doc) {
  core::TextMap<FactTypeRow> types;
  auto rows = each_row(doc, "SELECT tag, custom, name, class FROM fact_type ORDER BY id", [&](const Row& row) {
    auto tag = store::sort_text_value(row, 0);
    if (!tag) return;
    types.try_emplace(std::string(*tag), FactTypeRow{int_at(row, 1) != 0, opt_text(row, 2),
                                                     text_view(row, 3).value_or("").ends_with("_event")});
  });
  if (!rows) return std::unexpected(rows.error());
  return types;
}

// The date a fact writes: a clean date from its value, anything else as
// typed. Trees repeat their dates, so each distinct text is read once.
class FactDates {
 public:
  // Most texts are met once: the table is walked once for each, to find
  // the text or to place it.
  const std::string& of(std::string_view text) {
    auto [known, added] = known_.try_emplace(std::string(text));
    if (!added) return known->second;
    if (auto clean = gedcom::clean_gedcom_date(text))
      known->second = core::format_date(*clean, core::display_months);
    else
      known->second = std::string(text);
    return known->second;
  }

 private:
  core::TextMap<std::string> known_;
};

// One fact as read, before it is placed among its owner's facts: only its
// columns, as its record is built when its owner's is, and what places it
// among them.
struct FactRow {
  std::int64_t id = 0;
  std::string tag;                       // the tag column's text
  const FactTypeRow* custom = nullptr;   // the fact type, when it is a custom one
  std::optional<std::string> date_text;  // as typed
  std::optional<std::string> place;
  std::optional<std::string> value;
  bool undated = false;
  std::string date_sort;
};

// The order of one owner's facts: dated by date, then undated, each by id.
bool listed_before(const FactRow& a, const FactRow& b) {
  return std::tie(a.undated, a.date_sort, a.id) < std::tie(b.undated, b.date_sort, b.id);
}

// The facts of persons and couples by owner, in the order the fact lists
// show them, each owner's taken once when its record is built.
struct FactTable {
  core::TextMap<FactTypeRow> types;
  FactDates dates;
  OwnerLists<FactRow> rows;
};

// Reads the fact table. The table is read in its own order and each
// owner's rows sorted here, and fact types are joined from memory: both
// cost far less than the database's sorter and index look-ups. Private
// facts are left out under exclude_private and then count for nothing,
// not even the living test.
[[nodiscard]] std::expected<void, std::string> read_facts(store::TreeDocument& doc, bool exclude_private,
                                                          FactTable& facts) {
  auto types = read_fact_types(doc);
  if (!types) return std::unexpected(types.error());
  facts.types = std::move(*types);
  if (auto reserved = reserve_rows(doc, "SELECT count(*) FROM fact", facts.rows); !reserved) return reserved;
  auto read = each_row(doc,
                       "SELECT f.id, f.target_kind, f.target_id, f.tag, f.date_text, p.name, f.description, f.private, "
                       "f.date_sort1 FROM fact f LEFT JOIN place p ON p.id = f.place_id ORDER BY f.id",
                       [&](const Row& row) {
                         if (exclude_private && int_at(row, 7) != 0) return;
                         FactRow& fact = facts.rows.add(key_of(text_view(row, 1).value_or(""), int_at(row, 2)));
                         fact.id = int_at(row, 0);
                         auto date_sort = store::sort_text_value(row, 8);
                         fact.undated = !date_sort;
                         if (date_sort) fact.date_sort = *date_sort;
                         fact.tag = text_view(row, 3).value_or("");
                         if (auto raw_tag = store::sort_text_value(row, 3))
                           if (auto type = facts.types.find(*raw_tag); type != facts.types.end() && type->second.custom)
                             fact.custom = &type->second;
                         fact.date_text = opt_text(row, 4);
                         fact.place = opt_text(row, 5);
                         fact.value = opt_text(row, 6);
                       });
  if (!read) return read;
  facts.rows.finish(listed_before);
  return {};
}

// The facts of one owner as records, with their notes (the first one the
// options let through), kept details, media and citations; the owner's
// rows are taken. `evidence` gets the living test's view of each, when
// given.
std::vector<gedcom::GEvent> take_facts(Tables& tables, FactTable& facts, const OwnerKey& owner_key,
                                       bool exclude_private, std::vector<LivingFact>* evidence,
                                       std::vector<LeftOutDetail>& left_out) {
  std::vector<gedcom::GEvent> events;
  const std::span<FactRow> rows = facts.rows.take(owner_key);
  if (rows.empty()) return events;
  const bool is_person = owner_key.kind == key_of("person", 0).kind;
  const std::string owner = is_person ? person_xref(owner_key.id) : family_xref(owner_key.id);
  events.reserve(rows.size());
  for (FactRow& fact : rows) {
    if (evidence) evidence->push_back({fact.tag, fact.date_text});
    gedcom::GEvent& event = events.emplace_back();
    if (fact.custom) {
      event.tag = fact.custom->event_class ? "EVEN" : "FACT";
      event.event_type = fact.custom->name;
    } else {
      event.tag = std::move(fact.tag);
    }
    if (fact.date_text) event.date = facts.dates.of(*fact.date_text);
    event.place = std::move(fact.place);
    event.value = std::move(fact.value);
    const OwnerKey key = key_of("fact", fact.id);
    const NoteRow* note = nullptr;
    for (const NoteRow& candidate : tables.notes.of(key))
      if (!(exclude_private && candidate.is_private)) {
        note = &candidate;
        break;
      }
    take_record_extras(tables, "fact", fact.id, event.extras);
    register_exported_identities(event.extras, "NOTE",
                                 note ? std::vector<std::int64_t>{note->id} : std::vector<std::int64_t>{}, owner,
                                 left_out);
    event.extras.note_private = note && note->is_private;
    if (note) event.note = note->text;
    take_media_and_citations(event, tables, key);
    fact = FactRow{};
  }
  return events;
}

// The notes of a person or couple, without the private ones under
// exclude_private; their ids become the record's NOTE identities.
template <class Record>
void take_notes(Record& record, Tables& tables, const OwnerKey& key, bool exclude_private,
                std::vector<LeftOutDetail>& left_out) {
  std::vector<std::int64_t> ids;
  for (NoteRow& note : tables.notes.take(key)) {
    if (exclude_private && note.is_private) continue;
    record.notes.push_back(std::move(note.text));
    record.notes_private.push_back(note.is_private);
    ids.push_back(note.id);
  }
  register_exported_identities(record.extras, "NOTE", std::move(ids), record.xref, left_out);
}

struct CoupleRow {
  std::int64_t id = 0;
  std::optional<std::int64_t> first;
  std::optional<std::int64_t> second;
  std::int64_t order1 = 0;
  std::int64_t order2 = 0;
  bool is_private = false;
  bool husband_second = false;
  std::string status;
};

// An integer column as an ORDER BY compares it: integers by value, any
// other value after them.
struct OrderKey {
  bool other = false;
  std::int64_t value = 0;
  auto operator<=>(const OrderKey&) const = default;
};

OrderKey order_key(const Row& row, int index) {
  auto value = opt_int(row, index);
  return value ? OrderKey{false, *value} : OrderKey{true, 0};
}

struct ChildRow {
  std::int64_t relationship = 0;
  std::int64_t child = 0;
  std::optional<std::string> father;
  std::optional<std::string> mother;
  OrderKey child_order;
  OrderKey preferred;
};

// The child links read once in the order they were made, then listed two
// ways: a family's children by their order, a person's parent links
// preferred first (each list keeps the making order among equals).
struct ChildLinks {
  OwnerLists<ChildRow> children_of;  // by couple
  OwnerLists<ChildRow> parents_of;   // by child
};

[[nodiscard]] std::expected<ChildLinks, std::string> read_child_links(store::TreeDocument& doc, bool exclude_private) {
  ChildLinks links;
  for (auto* lists : {&links.parents_of, &links.children_of})
    if (auto reserved = reserve_rows(doc, "SELECT count(*) FROM child_link", *lists); !reserved)
      return std::unexpected(reserved.error());
  auto rows = each_row(doc,
                       "SELECT relationship_id, child_id, father_nature, mother_nature, private, child_order, "
                       "preferred FROM child_link ORDER BY id",
                       [&](const Row& row) {
                         if (exclude_private && int_at(row, 4) != 0) return;
                         ChildRow link{int_at(row, 0),   int_at(row, 1),    opt_text(row, 2),
                                       opt_text(row, 3), order_key(row, 5), order_key(row, 6)};
                         links.parents_of.add(key_of("person", link.child)) = link;
                         links.children_of.add(key_of("relationship", link.relationship)) = std::move(link);
                       });
  if (!rows) return std::unexpected(rows.error());
  links.children_of.finish([](const ChildRow& a, const ChildRow& b) { return a.child_order < b.child_order; });
  links.parents_of.finish([](const ChildRow& a, const ChildRow& b) { return b.preferred < a.preferred; });
  return links;
}

// A person's name as read, marked when it is listed first (its preferred
// column holds 1). A person's names are read in id order.
struct NameRow {
  core::PersonName name;
  bool listed_first = false;
};

[[nodiscard]] std::expected<OwnerLists<NameRow>, std::string> read_names(store::TreeDocument& doc) {
  OwnerLists<NameRow> names_of;  // by person
  if (auto reserved = reserve_rows(doc, "SELECT count(*) FROM person_name", names_of); !reserved)
    return std::unexpected(reserved.error());
  auto rows = each_row(doc,
                       "SELECT person_id, id, kind, given, surname, prefix, suffix, nickname, preferred "
                       "FROM person_name ORDER BY id",
                       [&](const Row& row) {
                         core::PersonName name;
                         name.id = int_at(row, 1);
                         name.kind = text_view(row, 2).value_or("primary") == "alternate" ? core::NameKind::Alternate
                                                                                          : core::NameKind::Primary;
                         name.given = opt_text(row, 3);
                         name.surname = opt_text(row, 4);
                         name.prefix = opt_text(row, 5);
                         name.suffix = opt_text(row, 6);
                         name.nickname = opt_text(row, 7);
                         name.preferred = int_at(row, 8) != 0;
                         names_of.add(key_of("person", int_at(row, 0))) = {std::move(name), opt_int(row, 8) == 1};
                       });
  if (!rows) return std::unexpected(rows.error());
  names_of.finish();
  return names_of;
}

// The names in the order the person's details list them: the ones listed
// first, then the others, each part by id.
std::vector<core::PersonName> listed_names(std::span<NameRow> rows) {
  std::vector<core::PersonName> names;
  names.reserve(rows.size());
  for (bool first : {true, false})
    for (NameRow& row : rows)
      if (row.listed_first == first) names.push_back(std::move(row.name));
  return names;
}

// A person the export writes, with its sex.
struct PersonRow {
  std::int64_t id;
  core::Sex sex;
};

// The persons by id: those written, and those left out as private, which
// still count as relatives (a family with one of them keeps its links).
struct PersonRows {
  std::vector<PersonRow> exported;
  SortedIds exported_ids;
  SortedIds private_ids;

  // A partner or parent whose pointer the file may carry.
  bool visible(std::optional<std::int64_t> id) const { return id && !private_ids.contains(*id); }
  bool is_person(std::optional<std::int64_t> id) const {
    return id && (exported_ids.contains(*id) || private_ids.contains(*id));
  }
};

// The person table in id order, split by exclude_private.
[[nodiscard]] std::expected<PersonRows, std::string> read_persons(store::TreeDocument& doc, bool exclude_private) {
  PersonRows persons;
  auto rows = each_row(doc, "SELECT id, sex, private FROM person ORDER BY id", [&](const Row& row) {
    std::int64_t id = int_at(row, 0);
    if (exclude_private && int_at(row, 2) != 0) {
      persons.private_ids.add(id);
      return;
    }
    persons.exported.push_back({id, core::parse_sex_letter(text_view(row, 1).value_or("U"))});
  });
  if (!rows) return std::unexpected(rows.error());
  persons.private_ids.finish();
  persons.exported_ids.reserve(persons.exported.size());
  for (const auto& person : persons.exported) persons.exported_ids.add(person.id);
  persons.exported_ids.finish();
  return persons;
}

// The relationship table in id order, private couples included: their
// spouse places still order the persons' other families.
[[nodiscard]] std::expected<std::vector<CoupleRow>, std::string> read_couples(store::TreeDocument& doc) {
  std::vector<CoupleRow> couples;
  auto rows =
      each_row(doc,
               "SELECT id, person1_id, person2_id, order1, order2, private, "
               "COALESCE(husb_slot, 1) = 2, status FROM relationship ORDER BY id",
               [&](const Row& row) {
                 couples.push_back({int_at(row, 0), opt_int(row, 1), opt_int(row, 2), int_at(row, 3), int_at(row, 4),
                                    int_at(row, 5) != 0, int_at(row, 6) != 0, text_or(row, 7, "")});
               });
  if (!rows) return std::unexpected(rows.error());
  return couples;
}

// The families written, held by id: the person records point to them, and
// their cross-references are written once, into the records.
struct ExportedFamilies {
  SortedIds ids;
  std::unordered_map<std::int64_t, std::vector<std::int64_t>> of_partner;  // by the partners the file names
  std::unordered_map<std::int64_t, const CoupleRow*> couple_of;            // every couple, written or not
};

// The DIV or ANUL event a divorced or annulled couple's status stands for,
// unless its facts already hold one.
void add_status_event(gedcom::GFamily& family, const std::string& status) {
  for (std::string_view ended : {"divorced", "annulled"}) {
    if (status != ended) continue;
    std::string_view tag = ended == "divorced" ? "DIV" : "ANUL";
    if (std::none_of(family.events.begin(), family.events.end(),
                     [&](const gedcom::GEvent& e) { return e.tag == tag; })) {
      gedcom::GEvent event;
      event.tag = tag;
      event.value = "Y";
      family.events.push_back(std::move(event));
    }
  }
}

// The family's children with their natures. Natures are stored by partner
// slot; the file names them by HUSB/WIFE, and only for a partner it names.
void add_children(gedcom::GFamily& family, const CoupleRow& couple, const std::vector<const ChildRow*>& children,
                  bool husband_in, bool wife_in) {
  family.children.reserve(children.size());
  family.child_relations.reserve(children.size());
  for (const ChildRow* child : children) {
    gedcom::GChildRelation relation;
    if (husband_in) relation.father = couple.husband_second ? child->mother : child->father;
    if (wife_in) relation.mother = couple.husband_second ? child->father : child->mother;
    family.children.push_back(person_xref(child->child));
    family.child_relations.push_back(std::move(relation));
  }
}

// A family the file writes: its couple, the partners it names and its
// children.
struct PlannedFamily {
  const CoupleRow* couple = nullptr;
  std::optional<std::int64_t> husband;
  std::optional<std::int64_t> wife;
  std::vector<const ChildRow*> children;
};

// The families written, in couple order. Settled before the persons: the
// persons' partner links come partly from them. A couple with no visible
// partner and no child written is left out.
std::vector<PlannedFamily> plan_families(const std::vector<CoupleRow>& couples, ChildLinks& links,
                                         const PersonRows& persons, bool exclude_private, ExportedFamilies& families) {
  std::vector<PlannedFamily> planned;
  families.ids.reserve(couples.size());
  families.couple_of.reserve(couples.size());
  planned.reserve(couples.size());
  std::vector<const ChildRow*> children;
  for (const CoupleRow& couple : couples) {
    families.couple_of[couple.id] = &couple;
    if (exclude_private && couple.is_private) continue;
    children.clear();
    for (const ChildRow& child : links.children_of.of(key_of("relationship", couple.id)))
      if (!persons.private_ids.contains(child.child) && persons.exported_ids.contains(child.child))
        children.push_back(&child);
    std::optional<std::int64_t> husband = couple.husband_second ? couple.second : couple.first;
    std::optional<std::int64_t> wife = couple.husband_second ? couple.first : couple.second;
    bool husband_in = persons.visible(husband);
    bool wife_in = persons.visible(wife);
    if (!persons.visible(couple.first) && !persons.visible(couple.second) && children.empty()) continue;
    PlannedFamily& family = planned.emplace_back();
    family.couple = &couple;
    if (husband_in) family.husband = husband;
    if (wife_in) family.wife = wife;
    family.children = children;
    families.ids.add(couple.id);
    if (husband_in) families.of_partner[*husband].push_back(couple.id);
    if (wife_in) families.of_partner[*wife].push_back(couple.id);
  }
  families.ids.finish();
  return planned;
}

// A person's couples with a partner as (the person's spouse place, couple).
using SpouseEntries = std::unordered_map<std::int64_t, std::vector<std::pair<std::int64_t, std::int64_t>>>;

// The spouse entries of every person, from every couple of two persons:
// the written families are ordered by them.
SpouseEntries spouse_entries_of(const std::vector<CoupleRow>& couples, const PersonRows& persons) {
  SpouseEntries entries;
  entries.reserve(persons.exported.size());
  for (const CoupleRow& couple : couples) {
    if (!persons.is_person(couple.first) || !persons.is_person(couple.second)) continue;
    entries[*couple.first].emplace_back(couple.order1, couple.id);
    entries[*couple.second].emplace_back(couple.order2, couple.id);
  }
  return entries;
}

}  // namespace

// What the person and family records are built from, read once for all of
// them, and the lists each person reuses so that no person allocates its
// own.
struct PeopleRecords::State {
  Tables tables;
  FactTable facts;
  bool exclude_private = false;
  PersonRows persons;
  std::vector<CoupleRow> couples;
  ChildLinks links;
  ExportedFamilies families;
  std::vector<PlannedFamily> planned;
  SpouseEntries spouse_entries;  // each person's list is sorted in place
  OwnerLists<NameRow> names_of;
  std::vector<std::int64_t> child_of;   // the families of the record's FAMC, in its order
  std::vector<std::int64_t> spouse_of;  // the families of the record's FAMS, in its order
};

namespace {

using PeopleState = PeopleRecords::State;

// The person's FAMC links: one per written family, partners or not (the
// family's CHIL lines name the child, and readers that follow FAMC need the
// other side too), and "birth" from either partner's link wins. A family
// without partners takes its pedigree from both sides of the link.
void add_child_of(gedcom::GIndividual& record, std::int64_t person, PeopleState& from) {
  std::vector<std::int64_t>& child_of = from.child_of;
  child_of.clear();
  for (const ChildRow& link : from.links.parents_of.of(key_of("person", person))) {
    auto couple = from.families.couple_of.find(link.relationship);
    if (couple == from.families.couple_of.end() || !from.families.ids.contains(link.relationship)) continue;
    const bool partnered =
        from.persons.is_person(couple->second->first) || from.persons.is_person(couple->second->second);
    for (const auto& [parent, nature] :
         {std::pair{couple->second->first, &link.father}, std::pair{couple->second->second, &link.mother}}) {
      if (partnered && !from.persons.is_person(parent)) continue;
      auto found = std::find(child_of.begin(), child_of.end(), link.relationship);
      if (found == child_of.end()) {
        child_of.push_back(link.relationship);
        record.child_of.push_back({family_xref(link.relationship), *nature});
      } else if (*nature == "birth") {
        record.child_of[static_cast<std::size_t>(found - child_of.begin())].pedigree = "birth";
      }
    }
  }
}

// The person's FAMS links: its written couples by its own spouse order,
// then the families naming it as a partner that the order does not hold.
// The order is written only when it orders two or more and differs from
// the order of the family records, which the file writes by couple: a
// reader that takes the order from those records or from the FAMS lines
// then has it already, and the line would only be one more it cannot use.
void add_spouse_of(gedcom::GIndividual& record, std::int64_t person, PeopleState& from) {
  std::vector<std::int64_t>& spouse_of = from.spouse_of;
  spouse_of.clear();
  if (auto entries = from.spouse_entries.find(person); entries != from.spouse_entries.end()) {
    std::sort(entries->second.begin(), entries->second.end());
    for (const auto& entry : entries->second)
      if (from.families.ids.contains(entry.second)) spouse_of.push_back(entry.second);
  }
  const std::size_t ordered = spouse_of.size();
  if (auto partner = from.families.of_partner.find(person); partner != from.families.of_partner.end())
    for (std::int64_t family : partner->second)
      if (std::find(spouse_of.begin(), spouse_of.end(), family) == spouse_of.end()) spouse_of.push_back(family);
  record.spouse_of.reserve(spouse_of.size());
  for (std::int64_t family : spouse_of) record.spouse_of.push_back(family_xref(family));
  if (ordered >= 2 && !std::is_sorted(spouse_of.begin(), spouse_of.end())) {
    for (std::size_t k = 0; k < record.spouse_of.size(); ++k)
      record.spouse_orders.push_back(k < ordered ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(k + 1))
                                                 : std::nullopt);
  }
}

// The person's names in listed order; their ids become the record's NAME
// identities, so kept name details of removed names are left out. The
// person's rows go with them.
void take_names(gedcom::GIndividual& record, std::int64_t person, PeopleState& from,
                std::vector<LeftOutDetail>& left_out) {
  record.names = listed_names(from.names_of.take(key_of("person", person)));
  std::vector<std::int64_t> name_ids;
  name_ids.reserve(record.names.size());
  for (const auto& name : record.names)
    if (name.id) name_ids.push_back(*name.id);
  register_exported_identities(record.extras, "NAME", std::move(name_ids), record.xref, left_out);
}

}  // namespace

PeopleRecords::PeopleRecords() : state_(std::make_unique<State>()) {}
PeopleRecords::~PeopleRecords() = default;
PeopleRecords::PeopleRecords(PeopleRecords&&) noexcept = default;
PeopleRecords& PeopleRecords::operator=(PeopleRecords&&) noexcept = default;

std::size_t PeopleRecords::person_count() const { return state_->persons.exported.size(); }

std::int64_t PeopleRecords::person_id(std::size_t k) const { return state_->persons.exported[k].id; }

std::size_t PeopleRecords::family_count() const { return state_->planned.size(); }

FamilyMembers PeopleRecords::family_members(std::size_t k) const {
  const PlannedFamily& planned = state_->planned[k];
  FamilyMembers members{planned.couple->id, planned.husband, planned.wife, {}};
  members.children.reserve(planned.children.size());
  for (const ChildRow* child : planned.children) members.children.push_back(child->child);
  return members;
}

// One INDI record from the person's rows. The kept details come before the
// names and notes, whose identities prune them.
gedcom::GIndividual PeopleRecords::build_individual(std::size_t k, std::vector<LivingFact>* evidence,
                                                    std::vector<LeftOutDetail>& left_out) {
  State& from = *state_;
  const PersonRow& person = from.persons.exported[k];
  gedcom::GIndividual record;
  record.xref = person_xref(person.id);
  const OwnerKey key = key_of("person", person.id);
  add_child_of(record, person.id, from);
  add_spouse_of(record, person.id, from);
  record.events = take_facts(from.tables, from.facts, key, from.exclude_private, evidence, left_out);
  take_record_extras(from.tables, "person", person.id, record.extras);
  take_names(record, person.id, from, left_out);
  take_notes(record, from.tables, key, from.exclude_private, left_out);
  record.sex = person.sex;
  take_media_and_citations(record, from.tables, key);
  return record;
}

gedcom::GFamily PeopleRecords::build_family(std::size_t k, std::vector<LeftOutDetail>& left_out) {
  State& from = *state_;
  const PlannedFamily& planned = from.planned[k];
  const CoupleRow& couple = *planned.couple;
  gedcom::GFamily family;
  family.xref = family_xref(couple.id);
  const OwnerKey key = key_of("relationship", couple.id);
  family.events = take_facts(from.tables, from.facts, key, from.exclude_private, nullptr, left_out);
  add_status_event(family, couple.status);
  take_record_extras(from.tables, "relationship", couple.id, family.extras);
  take_notes(family, from.tables, key, from.exclude_private, left_out);
  if (planned.husband) family.husband = person_xref(*planned.husband);
  if (planned.wife) family.wife = person_xref(*planned.wife);
  add_children(family, couple, planned.children, planned.husband.has_value(), planned.wife.has_value());
  take_media_and_citations(family, from.tables, key);
  return family;
}

void PeopleRecords::take_remaining_facts(std::vector<LeftOutDetail>& left_out) {
  State& from = *state_;
  std::vector<OwnerKey> remaining;
  from.facts.rows.each_owner([&](const OwnerKey& owner, std::span<FactRow>) { remaining.push_back(owner); });
  for (const OwnerKey& owner : remaining)
    (void)take_facts(from.tables, from.facts, owner, from.exclude_private, nullptr, left_out);
}

namespace {

// The persons, couples, child links and names, read once for all the
// person and family records.
[[nodiscard]] std::expected<void, std::string> read_people(store::TreeDocument& doc, PeopleState& people) {
  auto persons = read_persons(doc, people.exclude_private);
  if (!persons) return std::unexpected(persons.error());
  people.persons = std::move(*persons);
  auto couples = read_couples(doc);
  if (!couples) return std::unexpected(couples.error());
  people.couples = std::move(*couples);
  auto links = read_child_links(doc, people.exclude_private);
  if (!links) return std::unexpected(links.error());
  people.links = std::move(*links);
  people.planned = plan_families(people.couples, people.links, people.persons, people.exclude_private, people.families);
  people.spouse_entries = spouse_entries_of(people.couples, people.persons);
  auto names_of = read_names(doc);
  if (!names_of) return std::unexpected(names_of.error());
  people.names_of = std::move(*names_of);
  return {};
}

[[nodiscard]] std::expected<void, std::string> read_kept_lines(store::TreeDocument& doc, std::string_view sql,
                                                               std::vector<gedcom::Node>& out) {
  std::optional<std::string> failure;
  auto rows = each_row(doc, sql, [&](const Row& row) {
    if (failure) return;
    auto nodes = parse_node_list_json(text_view(row, 0).value_or(""));
    if (!nodes) {
      failure = nodes.error();
      return;
    }
    out.insert(out.end(), std::make_move_iterator(nodes->begin()), std::make_move_iterator(nodes->end()));
  });
  if (!rows) return rows;
  if (failure) return std::unexpected(*failure);
  return {};
}

// The stored templates that sources link to, each written as its text:
// read once, when the first linked source asks for one.
class LinkedTemplates {
 public:
  // The text of the template with this id; none when no stored template
  // has it. The store's text when the templates do not read.
  [[nodiscard]] std::expected<std::optional<std::string>, std::string> serialized(store::TreeDocument& doc,
                                                                                  const std::string& template_id) {
    if (!texts_) {
      auto listed = store::templates::list_source_template_rows(doc);
      if (!listed) return std::unexpected(store::format_store_error(listed.error()));
      texts_.emplace();
      for (const core::SourceTemplate& stored : *listed)
        texts_->try_emplace(stored.id, core::serialize_source_template(stored));
    }
    auto found = texts_->find(template_id);
    if (found == texts_->end()) return std::nullopt;
    return found->second;
  }

 private:
  std::optional<std::unordered_map<std::string, std::string>> texts_;  // by template id
};

[[nodiscard]] std::expected<void, std::string> build_sources(store::TreeDocument& doc, Tables& tables,
                                                             gedcom::GedcomDocument& document) {
  auto repositories =
      each_row(doc, "SELECT id, name, address, phone, email FROM repository ORDER BY id", [&](const Row& row) {
        gedcom::GRepository repo;
        std::int64_t id = int_at(row, 0);
        repo.xref = "R" + std::to_string(id);
        repo.name = opt_text(row, 1);
        repo.address = opt_text(row, 2);
        repo.phone = opt_text(row, 3);
        repo.email = opt_text(row, 4);
        take_record_extras(tables, "repository", id, repo.extras);
        document.repositories.push_back(std::move(repo));
      });
  if (!repositories) return repositories;
  auto legacy = store::templates::legacy_master_source_settings(doc);
  if (!legacy) return std::unexpected(store::format_store_error(legacy.error()));
  struct SourceRow {
    gedcom::GSource source;
    std::int64_t id;
    std::optional<std::string> location, date, template_data;
  };
  std::vector<SourceRow> rows;
  auto read = each_row(doc,
                       "SELECT id, title, author, publisher_name, comments, repository_id, call_number, "
                       "publisher_location, publish_date, template_data FROM master_source ORDER BY id",
                       [&](const Row& row) {
                         SourceRow out;
                         out.id = int_at(row, 0);
                         out.source.xref = "S" + std::to_string(out.id);
                         out.source.title = opt_text(row, 1);
                         out.source.author = opt_text(row, 2);
                         out.source.publication = opt_text(row, 3);
                         out.source.text = opt_text(row, 4);
                         if (auto repo = opt_int(row, 5)) out.source.repository = "R" + std::to_string(*repo);
                         out.source.call_number = opt_text(row, 6);
                         out.location = opt_text(row, 7);
                         out.date = opt_text(row, 8);
                         out.template_data = opt_text(row, 9);
                         rows.push_back(std::move(out));
                       });
  if (!read) return read;
  auto links = store::templates::source_template_links(doc);
  if (!links) return std::unexpected(store::format_store_error(links.error()));
  LinkedTemplates templates;
  for (SourceRow& row : rows) {
    gedcom::GSource& source = row.source;
    take_record_extras(tables, "master_source", row.id, source.extras);
    const auto link = links->find(row.id);
    gedcom::CitingDetails& citing = source.extras.citing.edit();
    citing.template_values.clear();
    if (link != links->end()) citing.template_values = std::move(link->second.field_values);
    if (has_text(row.location)) citing.template_values["publisher_location"] = *row.location;
    if (has_text(row.date)) citing.template_values["published_date"] = *row.date;
    citing.source_template.reset();
    if (link != links->end() && link->second.template_id) {
      auto found = templates.serialized(doc, *link->second.template_id);
      if (!found) return std::unexpected(found.error());
      citing.source_template = *found;
    }
    citing.native_template_data = row.template_data;
    if (!citing.native_template_data)
      if (auto text = legacy->find(row.id); text != legacy->end()) citing.native_template_data = text->second;
    if (auto note = record_note_text(tables, "master_source", row.id)) source.notes.push_back(std::move(*note));
    take_media(source.media, tables, key_of("master_source", row.id));
    document.sources.push_back(std::move(source));
  }
  return {};
}

}  // namespace

void register_exported_identities(gedcom::ExchangeExtras& extras, const std::string& tag,
                                  std::vector<std::int64_t> identities, const std::string& owner,
                                  std::vector<LeftOutDetail>& left_out) {
  std::erase_if(extras.nested_unknown, [&](const gedcom::NestedUnknown& entry) {
    if (entry.tag != tag) return false;
    if (entry.identity && std::find(identities.begin(), identities.end(), *entry.identity) != identities.end())
      return false;
    left_out.push_back({owner, tag});
    return true;
  });
  extras.exported_identities[tag] = std::move(identities);
}

[[nodiscard]] std::expected<BuiltRecords, std::string> write_export_records(store::TreeDocument& doc,
                                                                            bool exclude_private, bool privacy_active) {
  BuiltRecords built;
  gedcom::GedcomDocument& document = built.document;
  PeopleRecords::State& people = *built.people.state_;
  people.exclude_private = exclude_private;
  Tables& tables = people.tables;
  if (auto read = read_kept_details(doc, tables); !read) return std::unexpected(read.error());
  if (auto read = read_links_and_notes(doc, tables); !read) return std::unexpected(read.error());
  auto unlinked = read_media(doc, tables, privacy_active, built.linked_media);
  if (!unlinked) return std::unexpected(unlinked.error());
  auto loose = read_citations(doc, tables);
  if (!loose) return std::unexpected(loose.error());
  document.citations = std::move(*loose);
  if (auto read = read_kept_lines(
          doc, "SELECT value FROM setting WHERE name >= 'gedcom-header:' AND name < 'gedcom-header;' ORDER BY name",
          document.header_extensions);
      !read)
    return std::unexpected(read.error());
  if (auto read = read_kept_lines(
          doc, "SELECT value FROM setting WHERE name >= 'gedcom-records:' AND name < 'gedcom-records;' ORDER BY name",
          document.unknown_records);
      !read)
    return std::unexpected(read.error());
  if (auto read = build_sources(doc, tables, document); !read) return std::unexpected(read.error());
  document.media = std::move(*unlinked);
  if (auto read = read_facts(doc, exclude_private, people.facts); !read) return std::unexpected(read.error());
  if (auto read = read_people(doc, people); !read) return std::unexpected(read.error());
  return built;
}

}  // namespace qvl::migrate
