// The historical-event commands: the tree's list of world events for the
// manager, the visible ones overlapping a span of years for the timelines,
// and saving or deleting one event.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/store/tools/historical_events.hpp"

namespace qvl::app {
struct AppState;
}

namespace qvl::app::commands {

struct AppHandle;

//! Every event, hidden ones included, earliest first.
[[nodiscard]] std::expected<std::vector<store::tools::HistoricalEvent>, std::string> list_historical_events(
    AppState& state);

//! The events that are not hidden and whose years reach into `from` to
//! `to` (both included), in the list's order. The range is not checked.
[[nodiscard]] std::expected<std::vector<store::tools::HistoricalEvent>, std::string> historical_events_within(
    std::int32_t from, std::int32_t to, AppState& state);

//! Adds an event (no `id`) or edits event `id` and announces; gives its id.
[[nodiscard]] std::expected<std::int64_t, std::string> save_historical_event(std::optional<std::int64_t> id,
                                                                             store::tools::HistoricalEventInput input,
                                                                             AppState& state, const AppHandle& app);

//! Deletes event `id` as "Delete historical event" and announces; an id no
//! event has fails with "The historical event no longer exists".
[[nodiscard]] std::expected<void, std::string> delete_historical_event(std::int64_t id, AppState& state,
                                                                       const AppHandle& app);

}  // namespace qvl::app::commands
