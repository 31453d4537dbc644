// Compaction of an open tree: the document is rebuilt to give its free
// pages back and its write-ahead log is emptied, but only after SQLite's
// integrity check passes, so that a damaged tree is never rewritten (its
// user should restore a backup instead). Changes no rows, records no step.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::tools {

//! What compaction did to the document's size.
struct CompactionResult {
  std::int64_t bytes_before = 0;  //!< page count times page size before
  std::int64_t bytes_after = 0;   //!< the same after the rebuild
  std::string integrity;          //!< first row of the integrity check: always "ok"

  bool operator==(const CompactionResult&) const = default;
};

//! The database size in bytes (page count times page size), or the SQLite
//! error.
[[nodiscard]] std::expected<std::int64_t, StoreError> database_size(TreeDocument& doc);

//! Checks integrity, then vacuums and truncates the write-ahead log. A first
//! integrity row other than "ok" fails with "The tree failed its integrity
//! check ({text}); restore a backup instead of compacting." and leaves the
//! file untouched; SQLite errors (a busy vacuum among them) are returned, and
//! when only the last size query fails the file stays compacted.
[[nodiscard]] std::expected<CompactionResult, StoreError> compact_tree(TreeDocument& doc);

//! Writes {"bytes_before","bytes_after","integrity"}.
void write_json(json::Writer& writer, const CompactionResult& result);

}  // namespace qvl::store::tools
