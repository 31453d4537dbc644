// The front end's user preferences: one map of dotted keys to JSON values
// per user, held in the application state and kept in
// "user-preferences.json". The front end reads the whole map at start and
// writes the keys it changes, null for a key set back to its default.
#pragma once

#include <expected>
#include <string>

#include "qvl/app/app_data/records.hpp"

namespace qvl::app {
struct AppState;
}

namespace qvl::app::commands {

//! A copy of every preference, keys in byte order. Fails with "state
//! poisoned".
[[nodiscard]] std::expected<app_data::UserPreferences, std::string> user_preferences(AppState& state);

//! Checks every key and value first ("Invalid preference name: {}",
//! "Preference {} is too large"), then applies them (null removes a key)
//! and writes the file; on any failure nothing changes. Fails with "state
//! poisoned" (the values dropped), a refusal, or the system's text.
[[nodiscard]] std::expected<void, std::string> set_user_preferences(app_data::UserPreferences values, AppState& state);

}  // namespace qvl::app::commands
