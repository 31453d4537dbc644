// The user preference commands, each under the app-data lock.
#include "qvl/app/commands/settings/preference_commands.hpp"

#include <nlohmann/json.hpp>

#include "qvl/app/shell/app_state.hpp"

namespace qvl::app::commands {

std::expected<app_data::UserPreferences, std::string> user_preferences(AppState& state) {
  auto data = state.app_data.lock();
  if (data.poisoned()) return std::unexpected(std::string(state_poisoned_text));
  // Copied out while the lock is held, so the caller never keeps a reference into the shared
  // state.
  return data->user_prefs;
}

std::expected<void, std::string> set_user_preferences(app_data::UserPreferences values, AppState& state) {
  auto data = state.app_data.lock();
  if (data.poisoned()) return std::unexpected(std::string(state_poisoned_text));
  // The new values are merged into the held preferences under the one lock, so two callers cannot
  // interleave their changes; a failure in the merge goes back to the caller.
  return app_data::merge_user_preferences(*data, values);
}

}  // namespace qvl::app::commands
