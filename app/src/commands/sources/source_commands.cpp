// The master source commands: each holds the tree for one store edit or
// listing. The delete and replace edits answer an id the commands drop; a
// delete of a record that is not there is refused, as a replace is, so no
// change is announced.
#include "qvl/app/commands/sources/source_commands.hpp"

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/store/history/workspace_edit.hpp"
#include "qvl/store/sources/source_edits.hpp"

namespace qvl::app::commands {

std::expected<std::vector<store::MasterSource>, std::string> list_master_sources(AppState& state) {
  return read_open_tree(state, [](store::TreeDocument& doc) { return store::list_master_source_rows(doc); });
}

std::expected<std::int64_t, std::string> save_source(std::optional<std::int64_t> id, store::MasterSourceInput input,
                                                     AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) { return store::save_source_edit(doc, id, input); });
}

std::expected<std::int64_t, std::string> create_master_source(store::MasterSourceInput input, AppState& state,
                                                              const AppHandle& app) {
  return save_source(std::nullopt, std::move(input), state, app);
}

std::expected<void, std::string> delete_source(std::int64_t id, AppState& state, const AppHandle& app) {
  auto deleted =
      edit_open_tree(state, app, [id](store::TreeDocument& doc) -> std::expected<std::int64_t, store::StoreError> {
        QVL_CHECK(store::require_record(doc, "master_source", id, "Source"));
        return store::delete_source_edit(doc, id);
      });
  if (!deleted) return std::unexpected(std::move(deleted.error()));
  return {};
}

std::expected<void, std::string> replace_source(std::int64_t id, std::int64_t with, AppState& state,
                                                const AppHandle& app) {
  auto replaced = edit_open_tree(
      state, app, [id, with](store::TreeDocument& doc) { return store::replace_source_edit(doc, id, with); });
  if (!replaced) return std::unexpected(std::move(replaced.error()));
  return {};
}

}  // namespace qvl::app::commands
