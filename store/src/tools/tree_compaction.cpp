// Tree compaction. Only the first row of the integrity check is read: it is
// "ok" for a sound file, and otherwise names the first problem found, which
// is what the message shows.
#include "qvl/store/tools/tree_compaction.hpp"

#include <fmt/format.h>

#include "qvl/base/expected_try.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store::tools {

std::expected<std::int64_t, StoreError> database_size(TreeDocument& doc) {
  return query_integer(doc, "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()", {});
}

std::expected<CompactionResult, StoreError> compact_tree(TreeDocument& doc) {
  QVL_TRY(integrity, query_row<std::string>(
                         doc, "PRAGMA integrity_check", {}, [](const Row& row) { return row.get_text(0); },
                         StatementSource::Plain));
  if (integrity != "ok")
    return std::unexpected(StoreError::message(
        fmt::format("The tree failed its integrity check ({}); restore a backup instead of compacting.", integrity)));
  CompactionResult result;
  QVL_TRY(before, database_size(doc));
  result.bytes_before = before;
  QVL_CHECK(doc.execute_batch("VACUUM; PRAGMA wal_checkpoint(TRUNCATE);"));
  QVL_TRY(after, database_size(doc));
  result.bytes_after = after;
  result.integrity = std::move(integrity);
  return result;
}

void write_json(json::Writer& writer, const CompactionResult& result) {
  writer.begin_object();
  writer.member("bytes_before", result.bytes_before);
  writer.member("bytes_after", result.bytes_after);
  writer.member("integrity", result.integrity);
  writer.end_object();
}

}  // namespace qvl::store::tools
