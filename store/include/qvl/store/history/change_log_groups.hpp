// Holding change-log record rows back while a long run of edits (the import
// of a file) goes on, and writing them in groups of rows: one statement per
// row would cost far more than the row. The rows keep their order, so they
// get the ids they would have got one at a time; only their time stamps may
// be a little later.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qvl::store {

class TreeDocument;

//! One record row of the change log.
struct ChangeLogRow {
  std::string entity;
  std::int64_t entity_id = 0;
  std::string action;
  std::string detail;
};

//! While it lives, log_change and log_changes hold the document's rows back;
//! they are written in order whenever a few groups have gathered, and the
//! rest when the hold ends. Nothing may read the change log or write to it
//! otherwise meanwhile (the op_history triggers write to it: no history step
//! may be recorded under a hold). A hold made while another is on holds
//! nothing itself: the outer one keeps the order.
class ChangeLogHold {
 public:
  explicit ChangeLogHold(TreeDocument& doc);
  ~ChangeLogHold();
  ChangeLogHold(const ChangeLogHold&) = delete;
  ChangeLogHold& operator=(const ChangeLogHold&) = delete;

  //! Adds a row after the held ones.
  void add(ChangeLogRow row);
  //! Writes the held rows now. A failure is dropped, as log_change drops it.
  void write_held();

 private:
  TreeDocument& doc_;
  bool holding_ = false;
  std::vector<ChangeLogRow> rows_;
};

//! Writes the rows in order as log_change would one by one (held under a
//! hold), in groups of rows. A failure is dropped.
void log_changes(TreeDocument& doc, std::span<const ChangeLogRow> rows);

}  // namespace qvl::store
