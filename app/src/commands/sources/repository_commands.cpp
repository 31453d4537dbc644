// The repository commands: each holds the tree for one store edit or
// listing. The delete and replace edits answer an id the commands drop; a
// delete of a record that is not there is refused, as a replace is, so no
// change is announced.
#include "qvl/app/commands/sources/repository_commands.hpp"

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/store/history/workspace_edit.hpp"
#include "qvl/store/sources/repository_edits.hpp"

namespace qvl::app::commands {

std::expected<std::vector<store::Repository>, std::string> list_repositories(AppState& state) {
  return read_open_tree(state, [](store::TreeDocument& doc) { return store::list_repository_rows(doc); });
}

std::expected<std::int64_t, std::string> save_repository(std::optional<std::int64_t> id, store::Repository input,
                                                         AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app,
                        [&](store::TreeDocument& doc) { return store::save_repository_edit(doc, id, input); });
}

std::expected<void, std::string> delete_repository(std::int64_t id, AppState& state, const AppHandle& app) {
  auto deleted =
      edit_open_tree(state, app, [id](store::TreeDocument& doc) -> std::expected<std::int64_t, store::StoreError> {
        QVL_CHECK(store::require_record(doc, "repository", id, "Repository"));
        return store::delete_repository_edit(doc, id);
      });
  if (!deleted) return std::unexpected(std::move(deleted.error()));
  return {};
}

std::expected<void, std::string> replace_repository(std::int64_t id, std::int64_t with, AppState& state,
                                                    const AppHandle& app) {
  auto replaced = edit_open_tree(
      state, app, [id, with](store::TreeDocument& doc) { return store::replace_repository_edit(doc, id, with); });
  if (!replaced) return std::unexpected(std::move(replaced.error()));
  return {};
}

}  // namespace qvl::app::commands
