// The command frame: store failure texts, the tree-changed announcement and
// the tree folder.
#include "qvl/app/commands/frame.hpp"

#include "qvl/app/host/host.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/shell/window_records.hpp"
#include "qvl/app/shell/window_title.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/schema/metadata.hpp"

namespace qvl::app::commands {

std::string store_error_to_string(const store::StoreError& error) { return store::format_store_error(error); }

namespace {

void announce_tree(const AppHandle& app, bool stamp) {
  auto& windows = app.state.windows;
  const std::string label = windows.current_window_label();
  std::vector<std::string> sharing = windows.windows_sharing_tree(label);

  std::optional<std::string> title;
  if (auto guard = try_lock_window_tree(app.state.tree)) {
    if (!guard->poisoned()) {
      auto& tree = **guard;
      if (tree && stamp) {
        // A failed stamp must not stop the announcement: the edit itself
        // has been made and the windows must hear of it.
        (void)store::touch_metadata(*tree);
      }
      title = window_title(tree ? &*tree : nullptr);
    }
  }
  // The path is read once the tree's lock is let go.
  if (title) {
    auto path = copy_window_tree_path(app.state);
    show_window_titles(app, app.state.titles.set(sharing, *title, path ? std::optional(*path) : std::nullopt));
  }
  app.host.emit_all("tree-changed", encode_tree_changed_payload(tree_changed_for(std::move(sharing))));
}

}  // namespace

void emit_tree_changed(const AppHandle& app) { announce_tree(app, true); }

void emit_tree_opened(const AppHandle& app) { announce_tree(app, false); }

std::expected<std::filesystem::path, std::string> tree_folder(AppState& state) {
  auto guard = lock_window_tree(state.tree_path);
  if (guard.poisoned()) return std::unexpected(std::string(state_poisoned_text));
  if (!*guard) return std::unexpected(std::string(no_tree_open_text));
  const std::filesystem::path path = **guard;
  // A bare root or an empty text has no folder of its own; a bare file name
  // lies in the empty (current) folder.
  if (path.empty() || path == path.root_path()) return std::filesystem::path(".");
  return path.parent_path();
}

}  // namespace qvl::app::commands
