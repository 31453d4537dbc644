// The two consent questions of the front end (sharing usage statistics and
// crash reports; checking for updates at start) and the catch-up read of a
// running update's progress. Each question is offered at most once per run:
// after the first true answer it answers false until the program starts
// again, also when the user closed the question without answering.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/updates/update_progress.hpp"

namespace qvl::app::commands {

//! Whether the window should ask the usage question now: it was never
//! answered, analytics or crash reports are in the build, and it was not
//! offered before in this run. A poisoned app-data lock answers false.
bool usage_prompt_needed(AppState& state);

//! Turns both consent switches to `share`, stores the answer (marking the
//! question answered) and, with `share` true and the file written, records
//! "app_started". Fails with "state poisoned", "no app-data directory" or
//! the system's text; the switches keep the answer either way.
[[nodiscard]] std::expected<void, std::string> answer_usage_prompt(bool share, AppState& state, const AppHandle& app);

//! Whether the window should ask the update question now: automatic checks
//! are off, it was never answered, and it was not offered before in this
//! run. A poisoned app-data lock answers false.
bool update_prompt_needed(AppState& state);

//! Stores the answer as `check_for_updates` and marks the question
//! answered; a yes then starts the background update check. Fails with
//! "state poisoned", "no app-data directory" or the system's text (no check
//! is started), the new values kept in memory.
[[nodiscard]] std::expected<void, std::string> answer_update_prompt(bool check, AppState& state, const AppHandle& app);

//! The last stored progress of a running update, or none.
std::optional<updates::UpdateProgress> update_progress();

}  // namespace qvl::app::commands
