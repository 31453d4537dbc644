// Master sources.
#include "qvl/store/sources/master_source.hpp"
#include "qvl/store/sources/master_source_json.hpp"
#include "qvl/json/writer.hpp"

#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/history/change_log.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

// Stores master sources and reads them back as rows and JSON. insert_master_source refuses a blank
// title, inserts the row and logs its creation. list_master_source_rows selects the columns in the
// fixed order that master_source_from_row expects, and write_json puts the result out. The input
// record at the end describes the JSON form of what the insert takes.
std::expected<std::int64_t, StoreError> insert_master_source(TreeDocument& doc, const MasterSourceInput& input) {
  // Trimming serves this test alone: a title of blanks is refused, while one with blanks around it
  // is stored as given.
  if (core::trim_white_space(input.title).empty()) return std::unexpected(StoreError::message("source title required"));
  QVL_CHECK(execute_sql(doc,
                        "INSERT INTO master_source(title, author, publisher_name, publisher_location, "
                        "publish_date, repository_id, call_number, comments) VALUES(?1,?2,?3,?4,?5,?6,?7,?8)",
                        {input.title, input.author, input.publisher_name, input.publisher_location, input.publish_date,
                         input.repository_id, input.call_number, input.comments}));
  // Read before the change is logged, so that an insert made for the log could not replace the
  // last row id.
  std::int64_t id = doc.last_insert_rowid();
  log_change(doc, "master_source", id, "create", input.title);
  return id;
}

// Columns are taken by index, 0 for the id through 10 for template_data, so a change to the SELECT
// below must be matched here. All values are read before the result is filled; the first failing
// read returns its error and no half-filled source gets out.
std::expected<MasterSource, StoreError> master_source_from_row(const Row& row) {
  MasterSource out;
  QVL_TRY(id, row.get_i64(0));
  QVL_TRY(title, row.get_text(1));
  QVL_TRY(author, row.get_optional_text(2));
  QVL_TRY(publisher_name, row.get_optional_text(3));
  QVL_TRY(publisher_location, row.get_optional_text(4));
  QVL_TRY(publish_date, row.get_optional_text(5));
  QVL_TRY(repository_id, row.get_optional_i64(6));
  QVL_TRY(call_number, row.get_optional_text(7));
  QVL_TRY(comments, row.get_optional_text(8));
  QVL_TRY(source_type, row.get_i64(9));
  QVL_TRY(template_data, row.get_optional_text(10));
  out.id = id;
  out.title = std::move(title);
  out.author = std::move(author);
  out.publisher_name = std::move(publisher_name);
  out.publisher_location = std::move(publisher_location);
  out.publish_date = std::move(publish_date);
  out.repository_id = repository_id;
  out.call_number = std::move(call_number);
  out.comments = std::move(comments);
  out.source_type = source_type;
  out.template_data = std::move(template_data);
  return out;
}

// NOCASE folds the ASCII letters alone, so "abbey" and "Abbey" sort together while accented
// capitals and small letters stay apart. Sources with equal titles come in no set order.
std::expected<std::vector<MasterSource>, StoreError> list_master_source_rows(TreeDocument& doc) {
  return collect_rows<MasterSource>(
      doc,
      "SELECT id, title, author, publisher_name, publisher_location, publish_date, repository_id, "
      "call_number, comments, source_type, template_data FROM master_source ORDER BY title COLLATE NOCASE",
      {}, master_source_from_row);
}

// Writes all columns that were read, including source_type and template_data, which the input
// record does not accept.
void write_json(json::Writer& writer, const MasterSource& source) {
  writer.begin_object();
  writer.member("id", source.id);
  writer.member("title", source.title);
  writer.member("author", source.author);
  writer.member("publisher_name", source.publisher_name);
  writer.member("publisher_location", source.publisher_location);
  writer.member("publish_date", source.publish_date);
  writer.member("repository_id", source.repository_id);
  writer.member("call_number", source.call_number);
  writer.member("comments", source.comments);
  writer.member("source_type", source.source_type);
  writer.member("template_data", source.template_data);
  writer.end_object();
}

}  // namespace qvl::store

namespace qvl::json {

const Record<store::MasterSourceInput>& Describe<store::MasterSourceInput>::record() {
  using store::MasterSourceInput;
  // Built on the first call and shared afterwards. Only the title must be present; whether it is
  // blank is decided in insert_master_source.
  static const Record<MasterSourceInput> r{"MasterSourceInput",
                                           {
                                               required<&MasterSourceInput::title>("title"),
                                               optional<&MasterSourceInput::author>("author"),
                                               optional<&MasterSourceInput::publisher_name>("publisher_name"),
                                               optional<&MasterSourceInput::publisher_location>("publisher_location"),
                                               optional<&MasterSourceInput::publish_date>("publish_date"),
                                               optional<&MasterSourceInput::repository_id>("repository_id"),
                                               optional<&MasterSourceInput::call_number>("call_number"),
                                               optional<&MasterSourceInput::comments>("comments"),
                                           }};
  return r;
}

}  // namespace qvl::json
