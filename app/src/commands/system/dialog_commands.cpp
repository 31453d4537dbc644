// The dialog commands: each builds its request and shows it through the
// host's dialog service on the calling worker.
#include "qvl/app/commands/system/dialog_commands.hpp"

#include <utility>

#include "qvl/app/commands/system/dialog_requests.hpp"
#include "qvl/app/host/host.hpp"

namespace qvl::app::commands {

ChosenPath choose_path(std::string kind, bool save, std::optional<std::string> default_name, const AppHandle& app) {
  auto ask = file_category_dialog(kind, save, default_name);
  if (!ask) return std::unexpected(std::move(ask.error()));
  return show_dialog(app.host.dialogs(), *ask);
}

ChosenPath choose_folder(const AppHandle& app) {
  return show_dialog(app.host.dialogs(), DialogAsk{DialogKind::Folder, {}});
}

ChosenPath choose_tree_path(bool save, std::optional<std::string> default_name, AppState& state, const AppHandle& app) {
  const auto start = tree_dialog_start_folder(save ? DialogKind::Save : DialogKind::Open, state);
  return show_dialog(app.host.dialogs(), tree_file_dialog(save, default_name, start));
}

}  // namespace qvl::app::commands
