// The report supplement. Each part reads its tables once and joins them in
// memory by record id, so a large tree costs a handful of statements, not
// one per row. Failures of this file's statements are answered with the
// SQLite layer's own text; failures of the store's listings with the store
// error's display text, as every command shows them.
#include "qvl/store/tools/report_supplement.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "qvl/base/expected_try.hpp"
#include "tools/report_rows.hpp"
#include "qvl/core/note_markup.hpp"
#include "qvl/core/record_codes.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store::tools {

namespace {

using Failure = std::unexpected<std::string>;
using LinkGroups = std::unordered_map<std::int64_t, std::vector<CitationLinkRow>>;

// Column 6 is the label: a citation of "Parish Book" with page 12 gives "Parish Book, 12", one
// without a page just the title, and a media item its caption or, if that is blank, its file name.
// A target that is gone, or of another kind, gives ''. Column 7 is the record's own private flag,
// read for media items and 0 for the rest. Notes with blank or NULL text are dropped. Kinds sort
// as sources, citations, repositories, then the others.
constexpr std::string_view record_notes_sql =
    "SELECT n.id, n.target_kind, n.target_id, n.text, n.private, n.format,\n"
    "  COALESCE(CASE n.target_kind\n"
    "    WHEN 'master_source' THEN (SELECT title FROM master_source WHERE id=n.target_id)\n"
    "    WHEN 'citation' THEN (SELECT m.title || CASE WHEN trim(COALESCE(c.page_number,''))<>''\n"
    "      THEN ', ' || c.page_number ELSE '' END\n"
    "      FROM citation c JOIN master_source m ON m.id=c.master_source_id\n"
    "      WHERE c.id=n.target_id)\n"
    "    WHEN 'repository' THEN (SELECT name FROM repository WHERE id=n.target_id)\n"
    "    WHEN 'media_item' THEN (SELECT COALESCE(NULLIF(trim(caption),''), file_name)\n"
    "      FROM media_item WHERE id=n.target_id)\n"
    "  END, ''),\n"
    "  CASE WHEN n.target_kind='media_item'\n"
    "    THEN COALESCE((SELECT private FROM media_item WHERE id=n.target_id), 0) ELSE 0 END\n"
    "  FROM record_note n WHERE trim(n.text)<>''\n"
    "  ORDER BY CASE n.target_kind WHEN 'master_source' THEN 0 WHEN 'citation' THEN 1\n"
    "    WHEN 'repository' THEN 2 ELSE 3 END, n.target_id";

// Moves the group out of the map, so each id can be asked for once; a second call would find the
// emptied vector. An id without links gives an empty list.
std::vector<CitationLinkRow> take_group(LinkGroups& groups, std::int64_t id) {
  auto found = groups.find(id);
  if (found == groups.end()) return {};
  return std::move(found->second);
}

// A link together with the record it is listed under: the master source in source_rows, the media
// item in media_rows. The owner serves the grouping alone and is not written out.
struct GroupedLink {
  std::int64_t owner = 0;
  CitationLinkRow link;
};

// Reads repositories, citation links and master sources one after the other, then joins them by
// id. The source listing decides which rows appear and in what order, so a source without links
// still gets its row.
[[nodiscard]] std::expected<std::vector<SourceReportRow>, std::string> source_rows(TreeDocument& doc) {
  using Repository = std::pair<std::int64_t, std::string>;
  QVL_TRY(repositories, read_report_rows<Repository>(doc, "SELECT id, name FROM repository",
                                                     [](const Row& row) -> std::expected<Repository, StoreError> {
                                                       QVL_TRY(id, row.get_i64(0));
                                                       QVL_TRY(name, row.get_text(1));
                                                       return Repository{id, std::move(name)};
                                                     }));
  // Keyed by id, so each source finds its repository's name without a further statement.
  std::unordered_map<std::int64_t, std::string> repository_names(repositories.begin(), repositories.end());

  // A link belongs to a source through its citation, so the owner is the citation's master source.
  // The same citation linked to three records gives three links with the same citation id and
  // page.
  QVL_TRY(links, read_report_rows<GroupedLink>(
                     doc,
                     "SELECT c.master_source_id, l.target_kind, l.target_id, c.page_number, c.id FROM citation_link l "
                     "JOIN citation c ON c.id = l.citation_id ORDER BY l.id",
                     [](const Row& row) -> std::expected<GroupedLink, StoreError> {
                       QVL_TRY(source, row.get_i64(0));
                       QVL_TRY(kind, row.get_text(1));
                       QVL_TRY(target, row.get_i64(2));
                       QVL_TRY(page, row.get_optional_text(3));
                       QVL_TRY(citation, row.get_i64(4));
                       // The flag is fixed at false because the query reads no private column for
                       // citation links; media_rows fills in a real one.
                       return GroupedLink{source, {std::move(kind), target, citation, false, std::move(page)}};
                     }));
  LinkGroups groups;
  // Appending in reading order keeps the ORDER BY of the query within each group, although the map
  // itself has no order.
  for (GroupedLink& link : links) groups[link.owner].push_back(std::move(link.link));

  auto sources = list_master_source_rows(doc);
  if (!sources) return Failure(format_store_error(sources.error()));
  std::vector<SourceReportRow> rows;
  rows.reserve(sources->size());
  for (const MasterSource& source : *sources) {
    std::optional<std::string> repository;
    // A source that names no repository, or one that is not in the table, gets no name; neither is
    // treated as a failure.
    if (source.repository_id)
      if (auto name = repository_names.find(*source.repository_id); name != repository_names.end())
        repository = name->second;
    // The source is const, so its title is copied, while the name and the links are moved.
    rows.push_back(
        {source.id, source.title, source_bibliography(source), std::move(repository), take_group(groups, source.id)});
  }
  return rows;
}

// Works like source_rows, but the links carry a private flag of their own. They are read by
// link_order, with the id deciding between equal values, and keep that order within each item.
[[nodiscard]] std::expected<std::vector<MediaReportRow>, std::string> media_rows(TreeDocument& doc) {
  QVL_TRY(links,
          read_report_rows<GroupedLink>(
              doc, "SELECT media_item_id, target_kind, target_id, private FROM media_link ORDER BY link_order, id",
              [](const Row& row) -> std::expected<GroupedLink, StoreError> {
                QVL_TRY(item, row.get_i64(0));
                QVL_TRY(kind, row.get_text(1));
                QVL_TRY(target, row.get_i64(2));
                QVL_TRY(is_private, row.get_bool(3));
                // Media links have no citation and no page, so both stay unset.
                return GroupedLink{item, {std::move(kind), target, std::nullopt, is_private, std::nullopt}};
              }));
  LinkGroups groups;
  for (GroupedLink& link : links) groups[link.owner].push_back(std::move(link.link));

  QVL_TRY(items,
          read_report_rows<MediaReportRow>(
              doc, "SELECT id, file_name, caption, description, date_text, guid, private FROM media_item ORDER BY id",
              [](const Row& row) -> std::expected<MediaReportRow, StoreError> {
                QVL_TRY(id, row.get_i64(0));
                QVL_TRY(file_name, row.get_text(1));
                QVL_TRY(caption, row.get_optional_text(2));
                QVL_TRY(description, row.get_optional_text(3));
                QVL_TRY(date_text, row.get_optional_text(4));
                QVL_TRY(guid, row.get_text(5));
                QVL_TRY(is_private, row.get_bool(6));
                return MediaReportRow{id,
                                      std::move(file_name),
                                      std::move(caption),
                                      std::move(description),
                                      std::move(date_text),
                                      std::move(guid),
                                      is_private,
                                      {}};
              }));
  // Done after all items are read, since the mapper builds each row with an empty link list. Links
  // whose item is not in the table stay behind in the map.
  for (MediaReportRow& item : items) item.links = take_group(groups, item.id);
  return items;
}

// A note row whose kind may name no record kind; those are dropped after
// reading.
struct KindedNote {
  core::TargetKind kind = core::TargetKind::NoKind;
  Note note;
};

// Notes come back as plain text whatever format they are stored in, ordered by the stored kind
// text, then target and note id.
[[nodiscard]] std::expected<std::vector<Note>, std::string> note_rows(TreeDocument& doc) {
  QVL_TRY(rows,
          read_report_rows<KindedNote>(doc,
                                       "SELECT id, target_kind, target_id, category, text, private, format FROM note "
                                       "ORDER BY target_kind, target_id, id",
                                       [](const Row& row) -> std::expected<KindedNote, StoreError> {
                                         QVL_TRY(id, row.get_i64(0));
                                         QVL_TRY(kind, row.get_text(1));
                                         QVL_TRY(target, row.get_i64(2));
                                         QVL_TRY(category, row.get_text(3));
                                         // NULL is accepted here and becomes an empty text, so an
                                         // empty note is still reported, unlike in
                                         // record_note_rows, whose query drops blank ones.
                                         QVL_TRY(text, row.get_optional_text(4));
                                         QVL_TRY(is_private, row.get_bool(5));
                                         QVL_TRY(format, row.get_text(6));
                                         const core::TargetKind parsed = core::parse_target_kind(kind);
                                         // The format is given as "plain" because the text has
                                         // just been converted; passing on the stored format would
                                         // invite a second conversion.
                                         return KindedNote{parsed,
                                                           {id,
                                                            {parsed, target},
                                                            std::move(category),
                                                            core::note_plain_text(text.value_or(""), format),
                                                            is_private,
                                                            "plain"}};
                                       }));
  std::vector<Note> notes;
  notes.reserve(rows.size());
  // The mapper has to give a value for every row, so unknown kinds are marked there with NoKind
  // and left out here.
  for (KindedNote& row : rows)
    if (row.kind != core::TargetKind::NoKind) notes.push_back(std::move(row.note));
  return notes;
}

// The indexes follow the column order of record_notes_sql. The label and the record's private flag
// can be read as plain values because COALESCE in the query rules out NULL.
[[nodiscard]] std::expected<std::vector<NoteReportRow>, std::string> record_note_rows(TreeDocument& doc) {
  return read_report_rows<NoteReportRow>(
      doc, record_notes_sql, [](const Row& row) -> std::expected<NoteReportRow, StoreError> {
        QVL_TRY(id, row.get_i64(0));
        QVL_TRY(kind, row.get_text(1));
        QVL_TRY(target, row.get_i64(2));
        QVL_TRY(text, row.get_text(3));
        QVL_TRY(is_private, row.get_bool(4));
        QVL_TRY(format, row.get_text(5));
        QVL_TRY(label, row.get_text(6));
        QVL_TRY(record_private, row.get_bool(7));
        return NoteReportRow{id,         std::move(kind), target, std::move(label), core::note_plain_text(text, format),
                             is_private, record_private};
      });
}

// The tags NAME and SEX are left out by the query; the other types keep the order of their ids.
// The sentence format is the one column that may be NULL.
[[nodiscard]] std::expected<std::vector<FactTypeRow>, std::string> fact_type_rows(TreeDocument& doc) {
  return read_report_rows<FactTypeRow>(
      doc, "SELECT tag, name, class, sentence_format FROM fact_type WHERE tag NOT IN ('NAME','SEX') ORDER BY id",
      [](const Row& row) -> std::expected<FactTypeRow, StoreError> {
        QVL_TRY(tag, row.get_text(0));
        QVL_TRY(name, row.get_text(1));
        QVL_TRY(fact_class, row.get_text(2));
        QVL_TRY(sentence_format, row.get_optional_text(3));
        return FactTypeRow{std::move(tag), std::move(name), std::move(fact_class), std::move(sentence_format)};
      });
}

}  // namespace

// Reads just the parts asked for and leaves the others unset, which write_json turns into missing
// keys. Asking for "media" and an unknown name gives the media alone, with no error; a name given
// twice is read once. The first failure ends the build, and parts already read are dropped.
std::expected<ReportSupplement, std::string> build_report_supplement(TreeDocument& doc,
                                                                     std::span<const std::string> parts) {
  // Names are compared exactly, with case: "factTypes" is found, "facttypes" is not.
  auto asked = [&](std::string_view name) { return std::find(parts.begin(), parts.end(), name) != parts.end(); };
  ReportSupplement supplement;
  if (asked("sources")) {
    QVL_TRY(sources, source_rows(doc));
    supplement.sources = std::move(sources);
  }
  if (asked("media")) {
    QVL_TRY(media, media_rows(doc));
    supplement.media = std::move(media);
  }
  // One name fills two lists: the notes of the note table and those of the record_note table.
  if (asked("notes")) {
    QVL_TRY(notes, note_rows(doc));
    QVL_TRY(record_notes, record_note_rows(doc));
    supplement.notes = std::move(notes);
    supplement.record_notes = std::move(record_notes);
  }
  if (asked("changes")) {
    // The largest 64-bit value is passed so that the log is not cut into pages here. This is a
    // listing of the store, so its failure is given as display text.
    auto changes = change_log_page(doc, std::numeric_limits<std::int64_t>::max(), 0);
    if (!changes) return Failure(format_store_error(changes.error()));
    supplement.changes = std::move(*changes);
  }
  if (asked("factTypes")) {
    QVL_TRY(fact_types, fact_type_rows(doc));
    supplement.fact_types = std::move(fact_types);
  }
  return supplement;
}

// Joins the filled parts with ". " in a fixed order. With the author "Town Council", the title
// "Parish Book", the date "1901" and nothing else, the result is "Town Council. Parish Book.
// 1901". If every part is blank, it is empty.
std::string source_bibliography(const MasterSource& source) {
  // Wrapped in an optional so that the title can stand in the same list of pointers as the other
  // parts. The list holds its address, so it has to live until the loop ends.
  const std::optional<std::string> title = source.title;
  std::string out;
  for (const std::optional<std::string>* part :
       {&source.author, &title, &source.publisher_name, &source.publisher_location, &source.publish_date,
        &source.call_number}) {
    // Trimming serves the test alone; a part that passes is added as stored, with its outer
    // blanks.
    if (!*part || core::trim_white_space(**part).empty()) continue;
    // Testing the output, not the position, avoids a leading separator when the first parts are
    // missing.
    if (!out.empty()) out += ". ";
    out += **part;
  }
  return out;
}

// Shared by sources and media. "kind" and "id" name the record the link points to, not the link
// itself; "citation_id" and "page" have values for source links only.
void write_json(json::Writer& writer, const CitationLinkRow& row) {
  writer.begin_object();
  writer.member("kind", row.kind);
  writer.member("id", row.id);
  writer.member("citation_id", row.citation_id);
  writer.member("private", row.is_private);
  writer.member("page", row.page);
  writer.end_object();
}

// "repository" is the repository's name, not its id.
void write_json(json::Writer& writer, const SourceReportRow& row) {
  writer.begin_object();
  writer.member("id", row.id);
  writer.member("title", row.title);
  writer.member("bibliography", row.bibliography);
  writer.member("repository", row.repository);
  writer.member("links", row.links);
  writer.end_object();
}

// "private" is the flag of the item itself; each entry of "links" has its own, and the two can
// differ.
void write_json(json::Writer& writer, const MediaReportRow& row) {
  writer.begin_object();
  writer.member("id", row.id);
  writer.member("file_name", row.file_name);
  writer.member("caption", row.caption);
  writer.member("description", row.description);
  writer.member("date_text", row.date_text);
  writer.member("guid", row.guid);
  writer.member("private", row.is_private);
  writer.member("links", row.links);
  writer.end_object();
}

// "private" belongs to the note and "record_private" to the record it hangs on. A reader that
// hides private data has to look at both, as a public note may sit on a private media item.
void write_json(json::Writer& writer, const NoteReportRow& row) {
  writer.begin_object();
  writer.member("id", row.id);
  writer.member("target_kind", row.target_kind);
  writer.member("target_id", row.target_id);
  writer.member("label", row.label);
  writer.member("text", row.text);
  writer.member("private", row.is_private);
  writer.member("record_private", row.record_private);
  writer.end_object();
}

// The key "class" is a C++ keyword, hence the member name fact_class.
void write_json(json::Writer& writer, const FactTypeRow& row) {
  writer.begin_object();
  writer.member("tag", row.tag);
  writer.member("name", row.name);
  writer.member("class", row.fact_class);
  writer.member("sentence_format", row.sentence_format);
  writer.end_object();
}

// A missing key means the part was not asked for, while an empty list means it was read and held
// nothing. "notes" and "record_notes" come together, since build_report_supplement sets both or
// neither.
void write_json(json::Writer& writer, const ReportSupplement& supplement) {
  writer.begin_object();
  if (supplement.sources) writer.member("sources", *supplement.sources);
  if (supplement.media) writer.member("media", *supplement.media);
  if (supplement.notes) writer.member("notes", *supplement.notes);
  if (supplement.record_notes) writer.member("record_notes", *supplement.record_notes);
  if (supplement.changes) writer.member("changes", *supplement.changes);
  if (supplement.fact_types) writer.member("factTypes", *supplement.fact_types);
  writer.end_object();
}

}  // namespace qvl::store::tools
