// Undo, redo, the history depth and the change-log page.
#include "qvl/app/commands/history/history_commands.hpp"

#include <algorithm>

#include "qvl/app/shell/app_state.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/people/person_edits.hpp"

namespace qvl::app::commands {

namespace {

using Replay = std::expected<std::optional<store::OpInfo>, store::StoreError> (*)(store::TreeDocument&);

// Undo and redo share this body and differ only in the step passed in. An empty label means the
// step had nothing to replay, which is still a success and is still announced; an error returns
// early without an announcement.
std::expected<std::optional<std::string>, std::string> replay(Replay step, AppState& state, const AppHandle& app) {
  std::optional<std::string> label;
  {
    // The inner block ends the hold on the tree before the announcement. With the lock still held,
    // announce_tree could not take it and would skip the metadata stamp and the window titles.
    QVL_TRY(held, lock_open_tree(state));
    QVL_TRY_AS(done, step(held.document()), store_error_to_string);
    if (done) label = std::move(done->label);
  }
  emit_tree_changed(app);
  return label;
}

}  // namespace

std::expected<std::optional<std::string>, std::string> undo(AppState& state, const AppHandle& app) {
  return replay(&store::undo_and_refresh, state, app);
}

std::expected<std::optional<std::string>, std::string> redo(AppState& state, const AppHandle& app) {
  return replay(&store::redo_and_refresh, state, app);
}

std::expected<std::pair<std::uint64_t, std::uint64_t>, std::string> history_depth(AppState& state) {
  QVL_TRY(held, lock_open_tree(state));
  QVL_TRY_AS(counts, store::history_step_counts(held.document()), store_error_to_string);
  return std::pair{static_cast<std::uint64_t>(counts.first), static_cast<std::uint64_t>(counts.second)};
}

std::expected<std::vector<store::ChangeLogEntry>, std::string> change_log(std::int64_t limit, std::int64_t offset,
                                                                          AppState& state) {
  // Out-of-range paging is adjusted, not refused: a limit of 0 becomes 1, a limit of 5000 becomes
  // 1000, and an offset of -5 becomes 0.
  const std::int64_t rows = std::clamp<std::int64_t>(limit, 1, 1000);
  const std::int64_t skip = std::max<std::int64_t>(offset, 0);
  QVL_TRY(held, lock_open_tree(state));
  QVL_TRY_AS(page, store::change_log_page(held.document(), rows, skip), store_error_to_string);
  return page;
}

}  // namespace qvl::app::commands
