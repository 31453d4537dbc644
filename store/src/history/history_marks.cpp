// Reading the history marks and removing the steps nested edits recorded
// above them.
#include "qvl/store/history/history_marks.hpp"

#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

// COALESCE turns the NULL that MAX gives for an empty table into 0, so marks taken with no steps
// recorded are 0 rather than an error.
std::expected<HistoryMarks, StoreError> read_history_marks(TreeDocument& doc) {
  QVL_TRY(seq, query_integer(doc, "SELECT COALESCE(MAX(seq),0) FROM op_history", {}));
  QVL_TRY(change, query_integer(doc, "SELECT COALESCE(MAX(id),0) FROM change_log", {}));
  return HistoryMarks{seq, change};
}

std::expected<void, StoreError> drop_steps_above(TreeDocument& doc, const HistoryMarks& marks) {
  // The mark itself is kept: with a mark of 7, an 'edit' row with id 7 stays and 8 goes. Rows of
  // other entities stay whatever their id.
  QVL_CHECK(execute_sql(doc, "DELETE FROM change_log WHERE entity='edit' AND id>?1", {marks.change_log_id}));
  QVL_CHECK(execute_sql(doc, "DELETE FROM op_history WHERE seq>?1", {marks.op_history_seq}));
  return {};
}

}  // namespace qvl::store
