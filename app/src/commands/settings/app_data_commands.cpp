// The recent-tree, launch-preference and start-up error commands.
#include "qvl/app/commands/settings/app_data_commands.hpp"

#include <algorithm>

#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/updates/usage_events.hpp"

namespace qvl::app::commands {

namespace {

// Returns a bare std::unexpected, which converts to each std::expected return type here whatever
// its value type, so the commands share one error text.
std::unexpected<std::string> poisoned() { return std::unexpected(std::string(state_poisoned_text)); }

}  // namespace

std::expected<std::vector<app_data::RecentTreeEntry>, std::string> recent_trees(AppState& state) {
  auto held = state.app_data.lock();
  if (held.poisoned()) return poisoned();
  // Built while the guard is still held, since the entries are read from the shared list itself.
  return app_data::tree_file_entries(held->recent_list);
}

std::expected<void, std::string> clear_recent_trees(AppState& state) {
  auto held = state.app_data.lock();
  if (held.poisoned()) return poisoned();
  held->recent_list.clear();
  // Saved before the guard is released, so no other holder of the lock can change the list between
  // the clearing and the save.
  app_data::save_recent_trees(*held);
  return {};
}

std::expected<void, std::string> remove_recent_tree(std::string path, AppState& state) {
  auto held = state.app_data.lock();
  if (held.poisoned()) return poisoned();
  auto& list = held->recent_list;
  // Compares with same_tree_path instead of plain string equality, and drops every entry that
  // matches, not just the first.
  const auto removed = std::erase_if(
      list, [&](const app_data::RecentTree& entry) { return app_data::same_tree_path(entry.path, path); });
  // A path that is not listed gives a count of 0: nothing is saved and the command still succeeds.
  if (removed > 0) app_data::save_recent_trees(*held);
  return {};
}

std::expected<app_data::LaunchPreferences, std::string> launch_preferences(AppState& state) {
  auto held = state.app_data.lock();
  if (held.poisoned()) return poisoned();
  return held->launch_prefs;
}

std::expected<void, std::string> set_launch_preferences(app_data::LaunchPreferences preferences, AppState& state) {
  // The switches follow the choice at once, also when the file cannot be
  // written: the user has said no to sharing and it must stop now.
  updates::set_consent(preferences.share_usage_statistics, preferences.send_crash_reports);
  auto held = state.app_data.lock();
  // The consent switches are already set by now, so an error from here on means the choice was not
  // stored, not that it was not applied.
  if (held.poisoned()) return poisoned();
  return app_data::save_launch_preferences(*held, preferences);
}

// Hands the message out once: the exchange leaves nullopt behind, so a second call gets nothing. A
// poisoned lock also reads as no message, as the return type has no room for an error.
std::optional<std::string> startup_error(AppState& state) {
  auto held = state.startup_error.lock();
  if (held.poisoned()) return std::nullopt;
  return std::exchange(*held, std::nullopt);
}

// Also a one-time handover, under a lock of its own, separate from the start-up error's.
std::optional<std::string> startup_import(AppState& state) {
  auto held = state.startup_import.lock();
  if (held.poisoned()) return std::nullopt;
  return std::exchange(*held, std::nullopt);
}

}  // namespace qvl::app::commands
