// Building the export document from the tree: persons with names, facts,
// notes, citations and media; couples with children and parent natures;
// sources and repositories; the kept details and kept records the import
// stored. Then the privacy and scope options cut the document down.
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "qvl/core/record_codes.hpp"
#include "qvl/migrate/exchange_json.hpp"
#include "qvl/migrate/exchange_records.hpp"
#include "qvl/migrate/gedcom_export.hpp"
#include "qvl/store/row_list.hpp"
#include "qvl/store/tree_document.hpp"

#include <nlohmann/json.hpp>

namespace qvl::migrate {
namespace {

using store::Row;
using store::StoreError;

template <class T>
using Rows = std::expected<std::vector<T>, StoreError>;

std::optional<std::string> opt_text(const Row& row, int index) {
  auto value = row.get_optional_text(index);
  return value ? *value : std::nullopt;
}

std::int64_t int_at(const Row& row, int index) { return row.get_optional_i64(index).value_or(std::nullopt).value_or(0); }

std::string target_key(std::string_view kind, std::int64_t id) { return std::string(kind) + ":" + std::to_string(id); }

// Everything read from the tree, by owner, before the document is built.
struct TreeRows {
  std::map<std::string, gedcom::ExchangeExtras> extras;               // "kind:id" -> kept details
  std::map<std::string, std::vector<std::pair<std::int64_t, std::string>>> notes;  // "kind:id" -> notes
  std::map<std::string, std::vector<bool>> notes_private;             // parallel to notes
  std::map<std::string, std::vector<gedcom::GCitationRecord>> citations;  // "kind:id" -> citations
  std::map<std::string, std::vector<gedcom::GMediaObject>> media;     // "kind:id" -> media links
  std::map<std::string, std::string> record_notes;                    // "kind:id" -> record note
  std::vector<gedcom::GCitationRecord> loose_citations;               // citations without a link
};

std::expected<void, std::string> read_kept_details(store::TreeDocument& doc, TreeRows& rows) {
  using Pair = std::pair<std::string, std::string>;
  auto settings = store::collect_rows<Pair>(
      doc, "SELECT name, value FROM setting WHERE name LIKE 'gedcom-extra:%' ORDER BY name", {},
      [](const Row& row) -> std::expected<Pair, StoreError> {
        auto name = row.get_text(0);
        if (!name) return std::unexpected(name.error());
        auto value = row.get_text(1);
        if (!value) return std::unexpected(value.error());
        return Pair{*name, *value};
      },
      store::StatementSource::Plain);
  if (!settings) return std::unexpected(store::format_store_error(settings.error()));
  for (const auto& [name, value] : *settings) {
    // An unreadable kept detail only loses its own lines.
    auto extras = parse_exchange_extras_json(value);
    if (!extras) continue;
    rows.extras[name.substr(std::string_view("gedcom-extra:").size())] = std::move(*extras);
  }
  return {};
}

std::expected<void, std::string> read_notes(store::TreeDocument& doc, TreeRows& rows, const ExportOptions& options) {
  struct NoteRow {
    std::string key;
    std::int64_t id;
    std::string text;
    bool is_private;
  };
  auto notes = store::collect_rows<NoteRow>(
      doc, "SELECT target_kind, target_id, id, COALESCE(text,''), private FROM note ORDER BY id", {},
      [](const Row& row) -> std::expected<NoteRow, StoreError> {
        return NoteRow{target_key(opt_text(row, 0).value_or(""), int_at(row, 1)), int_at(row, 2),
                       opt_text(row, 3).value_or(""), int_at(row, 4) != 0};
      },
      store::StatementSource::Plain);
  if (!notes) return std::unexpected(store::format_store_error(notes.error()));
  for (auto& note : *notes) {
    if (options.exclude_private && note.is_private) continue;
    rows.notes[note.key].emplace_back(note.id, std::move(note.text));
    rows.notes_private[note.key].push_back(note.is_private);
  }
  using Pair = std::pair<std::string, std::string>;
  auto record_notes = store::collect_rows<Pair>(
      doc, "SELECT target_kind, target_id, text, private FROM record_note ORDER BY id", {},
      [&](const Row& row) -> std::expected<Pair, StoreError> {
        if (options.exclude_private && int_at(row, 3) != 0) return Pair{};
        return Pair{target_key(opt_text(row, 0).value_or(""), int_at(row, 1)), opt_text(row, 2).value_or("")};
      },
      store::StatementSource::Plain);
  if (!record_notes) return std::unexpected(store::format_store_error(record_notes.error()));
  for (auto& [key, text] : *record_notes)
    if (!key.empty()) rows.record_notes[key] = std::move(text);
  return {};
}

std::expected<void, std::string> read_citations(store::TreeDocument& doc, TreeRows& rows) {
  struct CitationRow {
    std::int64_t id;
    std::optional<std::string> key;
    gedcom::GCitationRecord record;
  };
  auto citations = store::collect_rows<CitationRow>(
      doc,
      "SELECT c.id, c.master_source_id, c.page_number, c.comment, l.target_kind, l.target_id, l.certainty "
      "FROM citation c LEFT JOIN citation_link l ON l.citation_id = c.id ORDER BY c.id, l.id",
      {},
      [](const Row& row) -> std::expected<CitationRow, StoreError> {
        CitationRow out;
        out.id = int_at(row, 0);
        out.record.source_xref = "S" + std::to_string(int_at(row, 1));
        out.record.page = opt_text(row, 2);
        out.record.data_text = opt_text(row, 3);
        if (auto kind = opt_text(row, 4)) {
          out.key = target_key(*kind, int_at(row, 5));
          out.record.quality = static_cast<unsigned>(std::clamp<std::int64_t>(int_at(row, 6), 0, 3));
        }
        return out;
      },
      store::StatementSource::Plain);
  if (!citations) return std::unexpected(store::format_store_error(citations.error()));
  for (auto& citation : *citations) {
    std::string own = target_key("citation", citation.id);
    if (auto extras = rows.extras.find(own); extras != rows.extras.end()) citation.record.extras = extras->second;
    if (auto note = rows.record_notes.find(own); note != rows.record_notes.end()) citation.record.note = note->second;
    if (auto media = rows.media.find(own); media != rows.media.end()) citation.record.media = media->second;
    if (citation.key)
      rows.citations[*citation.key].push_back(std::move(citation.record));
    else
      rows.loose_citations.push_back(std::move(citation.record));
  }
  return {};
}

std::expected<std::vector<gedcom::GMediaObject>, std::string> read_media(store::TreeDocument& doc, TreeRows& rows,
                                                                         const ExportOptions& options) {
  struct MediaRow {
    std::int64_t item;
    std::optional<std::string> key;
    gedcom::GMediaObject object;
  };
  auto media = store::collect_rows<MediaRow>(
      doc,
      "SELECT m.id, m.file_name, m.caption, m.description, m.private, l.target_kind, l.target_id, l.gedcom_extra, "
      "l.private, (SELECT value FROM setting WHERE name = 'gedcom_media_file:' || m.id) "
      "FROM media_item m LEFT JOIN media_link l ON l.media_item_id = m.id ORDER BY l.target_kind, l.target_id, "
      "l.link_order, l.id, m.id",
      {},
      [&](const Row& row) -> std::expected<MediaRow, StoreError> {
        MediaRow out;
        out.item = int_at(row, 0);
        if (options.exclude_private && (int_at(row, 4) != 0 || int_at(row, 8) != 0)) return out;
        gedcom::GMediaFile file{opt_text(row, 1).value_or(""), std::nullopt, opt_text(row, 2), std::nullopt};
        if (auto kept = opt_text(row, 9))
          if (auto read = parse_gmedia_file_json(*kept)) file = std::move(*read);
        out.object.files.push_back(std::move(file));
        out.object.description = opt_text(row, 3);
        if (auto kind = opt_text(row, 5)) out.key = target_key(*kind, int_at(row, 6));
        if (auto kept = opt_text(row, 7)) {
          if (auto lines = parse_node_list_json(*kept))
            out.object.link_lines = std::move(*lines);
        }
        return out;
      },
      store::StatementSource::Plain);
  if (!media) return std::unexpected(store::format_store_error(media.error()));
  std::vector<gedcom::GMediaObject> unlinked;
  for (auto& row : *media) {
    if (row.object.files.empty()) continue;
    if (row.key) {
      rows.media[*row.key].push_back(std::move(row.object));
    } else {
      row.object.id = "M" + std::to_string(row.item);
      if (auto extras = rows.extras.find(target_key("media_item", row.item)); extras != rows.extras.end())
        row.object.extras = extras->second;
      unlinked.push_back(std::move(row.object));
    }
  }
  return unlinked;
}

template <class Record>
void attach(Record& record, TreeRows& rows, const std::string& key) {
  if (auto extras = rows.extras.find(key); extras != rows.extras.end()) record.extras = extras->second;
  if (auto citations = rows.citations.find(key); citations != rows.citations.end()) record.citations = citations->second;
  if (auto media = rows.media.find(key); media != rows.media.end()) record.media = media->second;
}

// Facts of persons and couples, by owner, in the order the fact list shows them.
std::expected<std::map<std::string, std::vector<gedcom::GEvent>>, std::string> read_facts(
    store::TreeDocument& doc, TreeRows& rows, const ExportOptions& options,
    std::map<std::string, std::vector<LivingFact>>& living) {
  struct FactRow {
    std::string owner;
    gedcom::GEvent event;
    bool is_private;
  };
  auto facts = store::collect_rows<FactRow>(
      doc,
      "SELECT f.id, f.target_kind, f.target_id, f.tag, f.date_text, p.name, f.description, f.private, "
      "t.custom, t.name, t.class FROM fact f LEFT JOIN place p ON p.id = f.place_id "
      "LEFT JOIN fact_type t ON t.tag = f.tag ORDER BY f.target_kind, f.target_id, f.id",
      {},
      [&](const Row& row) -> std::expected<FactRow, StoreError> {
        FactRow out;
        std::int64_t id = int_at(row, 0);
        out.owner = target_key(opt_text(row, 1).value_or(""), int_at(row, 2));
        out.event.tag = opt_text(row, 3).value_or("");
        out.event.date = opt_text(row, 4);
        out.event.place = opt_text(row, 5);
        out.event.value = opt_text(row, 6);
        out.is_private = int_at(row, 7) != 0;
        if (int_at(row, 8) != 0) {
          std::string fact_class = opt_text(row, 10).value_or("");
          out.event.event_type = opt_text(row, 9);
          out.event.tag = fact_class.ends_with("attribute") ? "FACT" : "EVEN";
        }
        std::string key = target_key("fact", id);
        attach(out.event, rows, key);
        if (auto notes = rows.notes.find(key); notes != rows.notes.end() && !notes->second.empty()) {
          out.event.note = notes->second.front().second;
          out.event.extras.exported_identities["NOTE"] = {notes->second.front().first};
        }
        return out;
      },
      store::StatementSource::Plain);
  if (!facts) return std::unexpected(store::format_store_error(facts.error()));
  std::map<std::string, std::vector<gedcom::GEvent>> out;
  for (auto& fact : *facts) {
    living[fact.owner].push_back({fact.event.tag, fact.event.date});
    if (options.exclude_private && fact.is_private) continue;
    out[fact.owner].push_back(std::move(fact.event));
  }
  return out;
}

std::string person_xref(std::int64_t id) { return "I" + std::to_string(id); }
std::string family_xref(std::int64_t id) { return "F" + std::to_string(id); }

std::expected<gedcom::GedcomDocument, std::string> build_document(store::TreeDocument& doc, const ExportOptions& options,
                                                                  std::map<std::string, std::vector<LivingFact>>& living,
                                                                  std::set<std::int64_t>& private_persons) {
  gedcom::GedcomDocument document;
  TreeRows rows;
  if (auto read = read_kept_details(doc, rows); !read) return std::unexpected(read.error());
  if (auto read = read_notes(doc, rows, options); !read) return std::unexpected(read.error());
  auto unlinked = read_media(doc, rows, options);
  if (!unlinked) return std::unexpected(unlinked.error());
  document.media = std::move(*unlinked);
  if (auto read = read_citations(doc, rows); !read) return std::unexpected(read.error());
  document.citations = std::move(rows.loose_citations);
  auto facts = read_facts(doc, rows, options, living);
  if (!facts) return std::unexpected(facts.error());

  // Persons and names.
  struct PersonRow {
    std::int64_t id;
    std::string sex;
    bool is_private;
  };
  auto persons = store::collect_rows<PersonRow>(
      doc, "SELECT id, sex, private FROM person ORDER BY id", {},
      [](const Row& row) -> std::expected<PersonRow, StoreError> {
        return PersonRow{int_at(row, 0), opt_text(row, 1).value_or("U"), int_at(row, 2) != 0};
      },
      store::StatementSource::Plain);
  if (!persons) return std::unexpected(store::format_store_error(persons.error()));
  using NameRow = std::pair<std::int64_t, core::PersonName>;
  auto names = store::collect_rows<NameRow>(
      doc, "SELECT person_id, id, kind, given, surname, prefix, suffix, nickname, preferred FROM person_name ORDER BY id",
      {},
      [](const Row& row) -> std::expected<NameRow, StoreError> {
        core::PersonName name;
        name.id = int_at(row, 1);
        name.kind = opt_text(row, 2).value_or("primary") == "alternate" ? core::NameKind::Alternate
                                                                         : core::NameKind::Primary;
        name.given = opt_text(row, 3);
        name.surname = opt_text(row, 4);
        name.prefix = opt_text(row, 5);
        name.suffix = opt_text(row, 6);
        name.nickname = opt_text(row, 7);
        name.preferred = int_at(row, 8) != 0;
        return NameRow{int_at(row, 0), std::move(name)};
      },
      store::StatementSource::Plain);
  if (!names) return std::unexpected(store::format_store_error(names.error()));
  std::unordered_map<std::int64_t, std::vector<core::PersonName>> names_of;
  for (auto& [person, name] : *names) names_of[person].push_back(std::move(name));

  std::unordered_map<std::int64_t, std::size_t> index_of;
  for (const auto& person : *persons) {
    if (person.is_private) private_persons.insert(person.id);
    if (options.exclude_private && person.is_private) continue;
    gedcom::GIndividual record;
    record.xref = person_xref(person.id);
    record.names = std::move(names_of[person.id]);
    record.sex = core::parse_sex_letter(person.sex);
    std::string key = target_key("person", person.id);
    attach(record, rows, key);
    if (auto found = facts->find(key); found != facts->end()) record.events = std::move(found->second);
    if (auto notes = rows.notes.find(key); notes != rows.notes.end()) {
      std::vector<std::int64_t> ids;
      for (auto& [id, text] : notes->second) {
        record.notes.push_back(text);
        ids.push_back(id);
      }
      record.notes_private = rows.notes_private[key];
      record.extras.exported_identities["NOTE"] = std::move(ids);
    }
    index_of[person.id] = document.individuals.size();
    document.individuals.push_back(std::move(record));
  }

  // Couples, in id order, with their children.
  struct CoupleRow {
    std::int64_t id;
    std::optional<std::int64_t> first;
    std::optional<std::int64_t> second;
    std::int64_t order1;
    std::int64_t order2;
    bool is_private;
    bool husband_second;
  };
  auto couples = store::collect_rows<CoupleRow>(
      doc,
      "SELECT r.id, r.person1_id, r.person2_id, r.order1, r.order2, r.private, "
      "COALESCE(r.husb_slot, 1) = 2 "
      "FROM relationship r ORDER BY r.id",
      {},
      [](const Row& row) -> std::expected<CoupleRow, StoreError> {
        auto first = row.get_optional_i64(1);
        auto second = row.get_optional_i64(2);
        return CoupleRow{int_at(row, 0), first ? *first : std::nullopt, second ? *second : std::nullopt,
                         int_at(row, 3), int_at(row, 4), int_at(row, 5) != 0, int_at(row, 6) != 0};
      },
      store::StatementSource::Plain);
  if (!couples) return std::unexpected(store::format_store_error(couples.error()));
  struct ChildRow {
    std::int64_t relationship;
    std::int64_t child;
    std::string father;
    std::string mother;
    bool is_private;
  };
  auto children = store::collect_rows<ChildRow>(
      doc,
      "SELECT relationship_id, child_id, father_nature, mother_nature, private FROM child_link "
      "ORDER BY relationship_id, child_order, id",
      {},
      [](const Row& row) -> std::expected<ChildRow, StoreError> {
        return ChildRow{int_at(row, 0), int_at(row, 1), opt_text(row, 2).value_or("birth"),
                        opt_text(row, 3).value_or("birth"), int_at(row, 4) != 0};
      },
      store::StatementSource::Plain);
  if (!children) return std::unexpected(store::format_store_error(children.error()));
  std::map<std::int64_t, std::vector<ChildRow>> children_of;
  for (auto& child : *children) children_of[child.relationship].push_back(std::move(child));

  std::map<std::int64_t, std::vector<std::pair<std::int64_t, std::int64_t>>> spouse_orders;
  for (const auto& couple : *couples) {
    if (options.exclude_private && couple.is_private) continue;
    auto present = [&](std::optional<std::int64_t> id) { return id && index_of.count(*id) ? id : std::nullopt; };
    std::optional<std::int64_t> first = present(couple.first);
    std::optional<std::int64_t> second = present(couple.second);
    gedcom::GFamily family;
    family.xref = family_xref(couple.id);
    std::optional<std::int64_t> husband = couple.husband_second ? second : first;
    std::optional<std::int64_t> wife = couple.husband_second ? first : second;
    if (husband) family.husband = person_xref(*husband);
    if (wife) family.wife = person_xref(*wife);
    std::string key = target_key("relationship", couple.id);
    attach(family, rows, key);
    if (auto found = facts->find(key); found != facts->end()) family.events = std::move(found->second);
    if (auto notes = rows.notes.find(key); notes != rows.notes.end()) {
      std::vector<std::int64_t> ids;
      for (auto& [id, text] : notes->second) {
        family.notes.push_back(text);
        ids.push_back(id);
      }
      family.notes_private = rows.notes_private[key];
      family.extras.exported_identities["NOTE"] = std::move(ids);
    }
    for (const auto& child : children_of[couple.id]) {
      if (options.exclude_private && child.is_private) continue;
      auto at = index_of.find(child.child);
      if (at == index_of.end()) continue;
      // Natures are stored by partner slot; the file names them by HUSB/WIFE.
      const std::string& father = couple.husband_second ? child.mother : child.father;
      const std::string& mother = couple.husband_second ? child.father : child.mother;
      family.children.push_back(person_xref(child.child));
      family.child_relations.push_back({father, mother});
      gedcom::GChildLink link{family.xref, std::nullopt};
      if (father == mother && father != "birth") link.pedigree = father;
      document.individuals[at->second].child_of.push_back(std::move(link));
    }
    if (first) spouse_orders[*first].emplace_back(couple.order1, couple.id);
    if (second) spouse_orders[*second].emplace_back(couple.order2, couple.id);
    document.families.push_back(std::move(family));
  }
  for (auto& [person, orders] : spouse_orders) {
    std::sort(orders.begin(), orders.end());
    auto& record = document.individuals[index_of[person]];
    for (std::size_t k = 0; k < orders.size(); ++k) {
      record.spouse_of.push_back(family_xref(orders[k].second));
      if (orders.size() >= 2) record.spouse_orders.push_back(static_cast<std::uint32_t>(k + 1));
    }
  }

  // Repositories and sources.
  auto repositories = store::collect_rows<gedcom::GRepository>(
      doc, "SELECT id, name, address, phone, email FROM repository ORDER BY id", {},
      [&](const Row& row) -> std::expected<gedcom::GRepository, StoreError> {
        gedcom::GRepository repo;
        std::int64_t id = int_at(row, 0);
        repo.xref = "R" + std::to_string(id);
        repo.name = opt_text(row, 1);
        repo.address = opt_text(row, 2);
        repo.phone = opt_text(row, 3);
        repo.email = opt_text(row, 4);
        std::string key = target_key("repository", id);
        if (auto extras = rows.extras.find(key); extras != rows.extras.end()) repo.extras = extras->second;
        if (auto note = rows.record_notes.find(key); note != rows.record_notes.end()) repo.extras.record_note = note->second;
        return repo;
      },
      store::StatementSource::Plain);
  if (!repositories) return std::unexpected(store::format_store_error(repositories.error()));
  document.repositories = std::move(*repositories);
  auto sources = store::collect_rows<gedcom::GSource>(
      doc,
      "SELECT id, title, author, publisher_name, comments, repository_id, call_number FROM master_source ORDER BY id",
      {},
      [&](const Row& row) -> std::expected<gedcom::GSource, StoreError> {
        gedcom::GSource source;
        std::int64_t id = int_at(row, 0);
        source.xref = "S" + std::to_string(id);
        source.title = opt_text(row, 1);
        source.author = opt_text(row, 2);
        source.publication = opt_text(row, 3);
        source.text = opt_text(row, 4);
        if (auto repo = row.get_optional_i64(5); repo && *repo) source.repository = "R" + std::to_string(**repo);
        source.call_number = opt_text(row, 6);
        std::string key = target_key("master_source", id);
        if (auto extras = rows.extras.find(key); extras != rows.extras.end()) source.extras = extras->second;
        if (auto note = rows.record_notes.find(key); note != rows.record_notes.end()) source.notes = {note->second};
        if (auto media = rows.media.find(key); media != rows.media.end()) source.media = media->second;
        return source;
      },
      store::StatementSource::Plain);
  if (!sources) return std::unexpected(store::format_store_error(sources.error()));
  document.sources = std::move(*sources);

  // Kept header lines and custom records of earlier imports.
  auto kept = store::collect_rows<std::pair<std::string, std::string>>(
      doc, "SELECT name, value FROM setting WHERE name LIKE 'gedcom-header:%' OR name LIKE 'gedcom-records:%' ORDER BY rowid",
      {},
      [](const Row& row) -> std::expected<std::pair<std::string, std::string>, StoreError> {
        return std::pair{opt_text(row, 0).value_or(""), opt_text(row, 1).value_or("")};
      },
      store::StatementSource::Plain);
  if (!kept) return std::unexpected(store::format_store_error(kept.error()));
  for (const auto& [name, value] : *kept) {
    auto nodes = parse_node_list_json(value);
    if (!nodes) continue;
    auto& target = name.starts_with("gedcom-header:") ? document.header_extensions : document.unknown_records;
    target.insert(target.end(), nodes->begin(), nodes->end());
  }
  return document;
}

std::int64_t id_of_xref(std::string_view xref) {
  while (!xref.empty() && xref.front() == 'I') xref.remove_prefix(1);
  if (xref.empty()) return -1;
  std::int64_t value = 0;
  for (char c : xref) {
    if (c < '0' || c > '9' || value > (INT64_MAX - 9) / 10) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The persons of the scope with the relatives it asks for.
std::set<std::string> scope_xrefs(const gedcom::GedcomDocument& document, const ExportOptions& options,
                                  const std::set<std::int64_t>& private_persons) {
  std::set<std::string> selected;
  for (std::int64_t id : options.scope.people) selected.insert(person_xref(id));
  std::map<std::string, std::vector<std::string>> parents_of, children_of, partners_of;
  for (const auto& family : document.families) {
    std::vector<std::string> parents;
    if (family.husband) parents.push_back(*family.husband);
    if (family.wife) parents.push_back(*family.wife);
    for (const auto& child : family.children) {
      for (const auto& parent : parents) {
        parents_of[child].push_back(parent);
        children_of[parent].push_back(child);
      }
    }
    if (parents.size() == 2) {
      partners_of[parents[0]].push_back(parents[1]);
      partners_of[parents[1]].push_back(parents[0]);
    }
  }
  auto walk = [&](const std::map<std::string, std::vector<std::string>>& edges) {
    std::vector<std::string> queue(selected.begin(), selected.end());
    while (!queue.empty()) {
      std::string next = std::move(queue.back());
      queue.pop_back();
      auto found = edges.find(next);
      if (found == edges.end()) continue;
      for (const auto& other : found->second) {
        if (options.exclude_private && private_persons.count(id_of_xref(other))) continue;
        if (selected.insert(other).second) queue.push_back(other);
      }
    }
  };
  if (options.scope.ancestors) walk(parents_of);
  if (options.scope.descendants) walk(children_of);
  if (options.scope.spouses) {
    std::set<std::string> current = selected;
    for (const auto& person : current) {
      if (private_persons.count(id_of_xref(person))) continue;
      for (const auto& partner : partners_of[person])
        if (!(options.exclude_private && private_persons.count(id_of_xref(partner)))) selected.insert(partner);
    }
  }
  return selected;
}

void retain_persons(gedcom::GedcomDocument& document, const std::set<std::string>& keep) {
  std::erase_if(document.individuals, [&](const gedcom::GIndividual& p) { return !keep.count(p.xref); });
  for (auto& family : document.families) {
    if (family.husband && !keep.count(*family.husband)) family.husband.reset();
    if (family.wife && !keep.count(*family.wife)) family.wife.reset();
    for (std::size_t k = family.children.size(); k-- > 0;) {
      if (keep.count(family.children[k])) continue;
      family.children.erase(family.children.begin() + static_cast<std::ptrdiff_t>(k));
      if (k < family.child_relations.size())
        family.child_relations.erase(family.child_relations.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  // A family left with fewer than two members says nothing about anyone.
  std::set<std::string> families;
  std::erase_if(document.families, [&](const gedcom::GFamily& f) {
    std::size_t members = f.children.size() + (f.husband ? 1 : 0) + (f.wife ? 1 : 0);
    if (members >= 2) families.insert(f.xref);
    return members < 2;
  });
  for (auto& person : document.individuals) {
    std::erase_if(person.child_of, [&](const gedcom::GChildLink& link) { return !families.count(link.family); });
    std::vector<std::string> spouse_of;
    std::vector<std::optional<std::uint32_t>> orders;
    for (std::size_t k = 0; k < person.spouse_of.size(); ++k) {
      if (!families.count(person.spouse_of[k])) continue;
      spouse_of.push_back(person.spouse_of[k]);
      if (k < person.spouse_orders.size()) orders.push_back(person.spouse_orders[k]);
    }
    person.spouse_of = std::move(spouse_of);
    person.spouse_orders = orders.size() == person.spouse_of.size() ? std::move(orders)
                                                                    : std::vector<std::optional<std::uint32_t>>{};
  }
}

void mask_living(gedcom::GIndividual& person) {
  core::PersonName name;
  name.given = "Living";
  const core::PersonName* source = nullptr;
  for (const auto& candidate : person.names)
    if (candidate.preferred) {
      source = &candidate;
      break;
    }
  if (!source && !person.names.empty()) source = &person.names.front();
  if (source) name.surname = source->surname;
  name.preferred = true;
  person.names = {name};
  person.extras = {};
  person.events.clear();
  person.notes.clear();
  person.notes_private.clear();
  person.note_refs.clear();
  person.note_refs_private.clear();
  person.citations.clear();
  person.media.clear();
  person.media_files.clear();
  for (auto& link : person.child_of) link.pedigree.reset();
}

void strip_event_parts(std::vector<gedcom::GEvent>& events, const ExportOptions& options) {
  for (auto& event : events) {
    if (!options.include_notes) event.note.reset();
    if (!options.include_sources) event.citations.clear();
    if (!options.include_media) event.media.clear();
  }
}

template <class Record>
void strip_record_parts(Record& record, const ExportOptions& options) {
  if (!options.include_notes) {
    record.notes.clear();
    record.notes_private.clear();
  }
  if (!options.include_sources) record.citations.clear();
  if (!options.include_media) {
    record.media.clear();
    record.media_files.clear();
  }
  strip_event_parts(record.events, options);
}

std::int32_t this_utc_year() {
  auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return static_cast<int>(std::chrono::year_month_day(today).year());
}

}  // namespace

std::expected<gedcom::GedcomDocument, std::string> collect_export_records(store::TreeDocument& doc,
                                                                          const ExportOptions& options) {
  std::map<std::string, std::vector<LivingFact>> living;
  std::set<std::int64_t> private_persons;
  auto built = build_document(doc, options, living, private_persons);
  if (!built) return built;
  gedcom::GedcomDocument& document = *built;

  if (!options.scope.people.empty()) retain_persons(document, scope_xrefs(document, options, private_persons));

  if (options.privatize_living) {
    std::int32_t year = options.current_year.value_or(this_utc_year());
    for (auto& person : document.individuals) {
      std::int64_t id = id_of_xref(person.xref);
      const auto& facts = living[target_key("person", id)];
      if (presumed_living(facts, year)) mask_living(person);
    }
  }
  for (auto& person : document.individuals) {
    strip_record_parts(person, options);
    if (!options.include_notes) person.note_refs.clear(), person.note_refs_private.clear();
  }
  for (auto& family : document.families) strip_record_parts(family, options);
  if (!options.include_notes) {
    for (auto& source : document.sources) source.notes.clear();
    for (auto& citation : document.citations) citation.note.reset();
  }
  if (!options.include_sources) {
    document.sources.clear();
    document.repositories.clear();
    document.citations.clear();
  }
  if (!options.include_media) {
    document.media.clear();
    for (auto& source : document.sources) source.media.clear();
  }
  return built;
}

}  // namespace qvl::migrate
