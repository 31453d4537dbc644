// Holding change-log record rows back and writing them in groups.
#include "qvl/store/history/change_log_groups.hpp"

#include "db/row_groups.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {
namespace {

// How many held rows are written together: a few whole groups, so that the
// held rows stay a small part of an import's memory.
constexpr std::size_t held_rows = 1000;

void write_rows(TreeDocument& doc, std::span<const ChangeLogRow> rows) {
  std::vector<SqlParam> values;
  values.reserve(rows.size() * 4);
  for (const ChangeLogRow& row : rows) values.insert(values.end(), {row.entity, row.entity_id, row.action, row.detail});
  // The log must never fail the edit it describes.
  (void)insert_row_groups(doc, "INSERT INTO change_log(entity, entity_id, action, detail)", 4, values, {"ts"});
}

}  // namespace

ChangeLogHold::ChangeLogHold(TreeDocument& doc) : doc_(doc), holding_(doc.change_log_hold() == nullptr) {
  if (holding_) doc_.set_change_log_hold(this);
}

ChangeLogHold::~ChangeLogHold() {
  if (!holding_) return;
  write_held();
  doc_.set_change_log_hold(nullptr);
}

void ChangeLogHold::add(ChangeLogRow row) {
  rows_.push_back(std::move(row));
  if (rows_.size() >= held_rows) write_held();
}

void ChangeLogHold::write_held() {
  write_rows(doc_, rows_);
  rows_.clear();
}

void log_changes(TreeDocument& doc, std::span<const ChangeLogRow> rows) {
  if (ChangeLogHold* hold = doc.change_log_hold()) {
    for (const ChangeLogRow& row : rows) hold->add(row);
    return;
  }
  write_rows(doc, rows);
}

}  // namespace qvl::store
