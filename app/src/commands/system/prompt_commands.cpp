// The usage and update questions and the update progress read.
#include "qvl/app/commands/system/prompt_commands.hpp"

#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/updates/service_settings.hpp"
#include "qvl/app/updates/update_flow.hpp"
#include "qvl/app/updates/usage_events.hpp"

namespace qvl::app::commands {

namespace {}  // namespace

// Decides whether the usage and update questions are due, and stores their answers. Both questions
// read the launch preferences under the app_data lock and then claim an "offered" flag in the
// state, so that repeated or simultaneous calls do not put the same question twice. The answers
// copy the preferences, change the copy and save it under the same lock, and follow-up work starts
// only once the save has succeeded.
bool usage_prompt_needed(AppState& state) {
  bool answered = true;
  {
    auto held = state.app_data.lock();
    // A poisoned lock counts as a question already answered.
    if (!held.poisoned()) answered = held->launch_prefs.privacy_prompted;
  }
  const bool crash_reports_configured = !updates::build_service_settings().crash_report_address.empty();
  if (answered || !(updates::usage_analytics_configured() || crash_reports_configured)) return false;
  // exchange returns the old value, so the first call to get here answers true and the next false.
  // It must stay last: claiming the flag before the other tests would use up the offer without a
  // question being shown.
  return !state.usage_prompt_offered.exchange(true);
}

std::expected<void, std::string> answer_usage_prompt(bool share, AppState& state, const AppHandle& /*app*/) {
  auto held = state.app_data.lock();
  if (held.poisoned()) return std::unexpected(std::string(state_poisoned_text));
  // The answer holds for this run even when it cannot be stored.
  updates::set_consent(share, share);
  app_data::LaunchPreferences preferences = held->launch_prefs;
  preferences.share_usage_statistics = share;
  preferences.send_crash_reports = share;
  preferences.privacy_prompted = true;
  // A failed save returns here, so the start of the app is not tracked, though the consent set
  // above remains.
  if (auto saved = app_data::save_launch_preferences(*held, preferences); !saved) return saved;
  if (share) updates::track_app_started(held->user_prefs);
  return {};
}

bool update_prompt_needed(AppState& state) {
  if (!updates::update_service_available()) return false;
  {
    auto held = state.app_data.lock();
    if (held.poisoned()) return false;
    const auto& preferences = held->launch_prefs;
    // Someone who already has checks switched on is not asked, even if the question was never
    // answered.
    if (preferences.check_for_updates || preferences.updates_prompted) return false;
  }
  return !state.update_prompt_offered.exchange(true);
}

std::expected<void, std::string> answer_update_prompt(bool check, AppState& state, const AppHandle& app) {
  {
    auto held = state.app_data.lock();
    if (held.poisoned()) return std::unexpected(std::string(state_poisoned_text));
    app_data::LaunchPreferences preferences = held->launch_prefs;
    preferences.check_for_updates = check;
    // Set for a "no" as well, which is what keeps a refusal from being asked about again.
    preferences.updates_prompted = true;
    if (auto saved = app_data::save_launch_preferences(*held, preferences); !saved) return saved;
  }
  // Started after the lock is released; the check waits on its own.
  if (check) updates::start_background_update_check(app);
  return {};
}

std::optional<updates::UpdateProgress> update_progress() { return updates::last_update_progress(); }

}  // namespace qvl::app::commands
