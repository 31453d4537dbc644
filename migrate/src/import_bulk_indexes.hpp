// The indexes and the full-text index of a new tree, set aside while the
// import writes its rows and made again once they are in. A B-tree grown
// row by row takes each key on a page of its own choosing; made from the
// finished table it is filled in key order, page after page, and the
// full-text index likewise takes its terms in one pass instead of a segment
// per statement. Private to the import's sources.
#pragma once

#include <expected>
#include <string>
#include <vector>

namespace qvl::store {
class TreeDocument;
}

namespace qvl::migrate::detail {

//! How the import writes into the indexes the pass itself never reads.
enum class IndexBuild {
  AfterRows,  //!< on a new tree, made once after the rows (the import's way)
  RowByRow,   //!< each row entered as it is inserted, as on any other tree
};

//! The schema objects taken out of a new tree for the bulk write; `restore`
//! puts back each one with its own statement, in the order the schema made
//! them, so the finished tree has the same tables, indexes, triggers and
//! rows as one written row by row. A failure on the way leaves the dropped
//! objects to the rollback of the import's transaction.
class BulkIndexes {
 public:
  //! Drops, inside the caller's transaction, the indexes the import never
  //! reads and the full-text index's triggers, when `build` is AfterRows
  //! and every table they serve is empty (a new tree); else drops nothing.
  //! Fails with SQLite's text.
  [[nodiscard]] static std::expected<BulkIndexes, std::string> set_aside(store::TreeDocument& doc, IndexBuild build);

  //! Makes again what `set_aside` dropped and fills the full-text index from
  //! the persons written meanwhile; a second call does nothing. Fails with
  //! SQLite's text.
  [[nodiscard]] std::expected<void, std::string> restore(store::TreeDocument& doc);

 private:
  std::vector<std::string> statements_;  //!< the dropped objects' own CREATE statements, in schema order
  bool full_text_ = false;               //!< whether the full-text triggers were among them
};

}  // namespace qvl::migrate::detail
