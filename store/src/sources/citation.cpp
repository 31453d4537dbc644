// Citations and their links to records.
#include "qvl/store/sources/citation.hpp"
#include "qvl/store/attachments/link_target_json.hpp"
#include "qvl/store/sources/citation_json.hpp"
#include "qvl/json/writer.hpp"

#include <algorithm>

#include "qvl/base/expected_try.hpp"
#include "qvl/store/history/change_log.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

// Writes citations and reads them back as rows, JSON and input records. insert_citation stores the
// citation row first, then a link row if the input names a target, then a change log entry.
// Reading goes the other way: citations_of_target selects through the link table, and
// citation_from_row turns each result row into a Citation by column position. write_json and the
// input record at the end carry the same values to and from JSON.
std::expected<std::int64_t, StoreError> insert_citation(TreeDocument& doc, const CitationInput& input) {
  QVL_CHECK(
      execute_sql(doc,
                  "INSERT INTO citation(master_source_id, page_number, comment, include_comment) "
                  "VALUES(?1,?2,?3,?4)",
                  {input.master_source_id, input.page_number, input.comment, input.include_comment.value_or(false)}));
  // Read before the link insert, since a later successful insert would replace the connection's
  // last row id.
  std::int64_t id = doc.last_insert_rowid();
  if (input.target) {
    // A missing certainty counts as 0 and others are held to 0 through 3, so 7 is stored as 3.
    std::int64_t certainty = std::clamp<std::int64_t>(input.certainty.value_or(0), 0, 3);
    QVL_CHECK(execute_sql(doc,
                          "INSERT OR IGNORE INTO citation_link(citation_id, target_kind, target_id, certainty) "
                          "VALUES(?1,?2,?3,?4)",
                          {id, core::target_kind_text(input.target->kind), input.target->id, certainty}));
  }
  log_change(doc, "citation", id, "create", "");
  return id;
}

// The LEFT JOIN keeps a citation whose master source row is not found, with an empty title. The
// column order must stay in step with the indexes in citation_from_row.
std::expected<std::vector<Citation>, StoreError> citations_of_target(TreeDocument& doc, core::TargetKind kind,
                                                                     std::int64_t target_id) {
  return collect_rows<Citation>(
      doc,
      "SELECT c.id, c.master_source_id, s.title, c.page_number, c.comment, c.footnote, c.abbreviated, "
      "c.include_comment FROM citation_link l JOIN citation c ON c.id=l.citation_id "
      "LEFT JOIN master_source s ON s.id=c.master_source_id "
      "WHERE l.target_kind=?1 AND l.target_id=?2 ORDER BY c.id",
      {core::target_kind_text(kind), target_id}, citation_from_row);
}

// Columns are read by index, 0 for the id through 7 for include_comment. The first getter that
// fails ends the function with its error.
std::expected<Citation, StoreError> citation_from_row(const Row& row) {
  QVL_TRY(id, row.get_i64(0));
  QVL_TRY(source, row.get_i64(1));
  QVL_TRY(title, row.get_optional_text(2));
  QVL_TRY(page, row.get_optional_text(3));
  QVL_TRY(comment, row.get_optional_text(4));
  QVL_TRY(footnote, row.get_optional_text(5));
  QVL_TRY(abbreviated, row.get_optional_text(6));
  QVL_TRY(include_comment, row.get_bool(7));
  return Citation{id,
                  source,
                  std::move(title),
                  std::move(page),
                  std::move(comment),
                  std::move(footnote),
                  std::move(abbreviated),
                  include_comment};
}

void write_json(json::Writer& writer, const Citation& citation) {
  writer.begin_object();
  write_citation_members(writer, citation);
  writer.end_object();
}

// Writes members without opening or closing an object, so a caller can add them to an object it
// has begun itself, as write_json does.
void write_citation_members(json::Writer& writer, const Citation& citation) {
  writer.member("id", citation.id);
  writer.member("master_source_id", citation.master_source_id);
  writer.member("master_source_title", citation.master_source_title);
  writer.member("page_number", citation.page_number);
  writer.member("comment", citation.comment);
  writer.member("footnote", citation.footnote);
  writer.member("abbreviated", citation.abbreviated);
  writer.member("include_comment", citation.include_comment);
}

}  // namespace qvl::store

namespace qvl::json {

const Record<store::CitationInput>& Describe<store::CitationInput>::record() {
  using store::CitationInput;
  // Built once, on the first call, and shared afterwards. A master_source_id must be given;
  // certainty has an effect in insert_citation only together with a target.
  static const Record<CitationInput> r{"CitationInput",
                                       {
                                           required<&CitationInput::master_source_id>("master_source_id"),
                                           optional<&CitationInput::page_number>("page_number"),
                                           optional<&CitationInput::comment>("comment"),
                                           optional<&CitationInput::include_comment>("include_comment"),
                                           optional<&CitationInput::target>("target"),
                                           optional<&CitationInput::certainty>("certainty"),
                                       }};
  return r;
}

}  // namespace qvl::json
