// The undoable write of a JSON-list setting row.
#include "history/setting_step.hpp"

#include <nlohmann/json.hpp>
#include <string>

#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store {

std::expected<void, StoreError> write_setting_step(TreeDocument& doc, std::string_view name, std::string_view label,
                                                   std::optional<std::string_view> text) {
  std::string key(name);
  // The scope owns a copy of the key and is run twice, before and after the body, so an insert
  // shows up as a row that only the second snapshot has.
  WorkspaceScope scope = [key](TreeDocument& d) { return snapshot_rows(d, "setting", "name=?1", {key}); };
  return run_workspace_frame(doc, label, scope, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    std::expected<std::int64_t, StoreError> done;
    if (text) {
      const SqlParam params[] = {key, *text};
      done = execute_cached(
          d, "INSERT INTO setting(name, value) VALUES(?1,?2)\nON CONFLICT(name) DO UPDATE SET value=?2", params);
    } else {
      const SqlParam params[] = {key};
      // Deleting a name that has no row still succeeds; both snapshots are then equal and no step
      // is recorded.
      done = execute_cached(d, "DELETE FROM setting WHERE name=?1", params);
    }
    if (!done) return std::unexpected(std::move(done.error()));
    return {};
  });
}

}  // namespace qvl::store
