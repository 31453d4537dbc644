// Historical events: the dated world events (a war, an epidemic) that the
// timelines lay beside a person's life. Each tree keeps its own list in the
// table historical_event, seeded with well-known events; this file lists
// them, selects those overlapping a span of years, and saves or deletes one,
// each change one history step of the workspace.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::tools {

//! One event as the commands return it.
struct HistoricalEvent {
  std::int64_t id = 0;                   //!< row id
  std::string name;                      //!< what happened
  std::int32_t start_year = 0;           //!< first year
  std::optional<std::int32_t> end_year;  //!< last year; absent for a single year
  std::string place;                     //!< where, free text
  std::string description;               //!< free text
  bool hidden = false;                   //!< left out of timelines

  bool operator==(const HistoricalEvent&) const = default;
};

//! The values of an event to save.
struct HistoricalEventInput {
  std::string name;                      //!< required; trimmed when stored
  std::int32_t start_year = 0;           //!< 1 to 9999
  std::optional<std::int32_t> end_year;  //!< start_year to 9999
  std::string place;                     //!< trimmed when stored
  std::string description;               //!< trimmed when stored
  bool hidden = false;                   //!< left out of timelines
};

//! Every event, hidden ones included, by start year, then end year (the
//! start year when none), then name without regard to ASCII case, then id.
//! The first SQLite error is returned.
[[nodiscard]] std::expected<std::vector<HistoricalEvent>, StoreError> historical_event_rows(TreeDocument& doc);

//! The events that are not hidden and overlap the years `from` to `to`, in
//! the order of historical_event_rows; its errors.
[[nodiscard]] std::expected<std::vector<HistoricalEvent>, StoreError> historical_events_within(TreeDocument& doc,
                                                                                               std::int64_t from,
                                                                                               std::int64_t to);

//! Checks and saves an event: with `id` edits that event ("Edit historical
//! event"), without one adds it ("Add historical event"). Refuses with "Give
//! the historical event a name", "Enter the year the event began (1–9999)"
//! or "The end year must be the same as or after the start year" before
//! writing; "The historical event no longer exists" for an unknown id.
//! Answers the event's id, or the error with the tree unchanged.
[[nodiscard]] std::expected<std::int64_t, StoreError> save_historical_event_row(TreeDocument& doc,
                                                                                std::optional<std::int64_t> id,
                                                                                const HistoricalEventInput& input);

//! Adds the event (values already checked and trimmed) as one history step
//! with `label`; answers the new id or the SQLite error, rolled back.
[[nodiscard]] std::expected<std::int64_t, StoreError> insert_historical_event_edit(TreeDocument& doc,
                                                                                   std::string_view label,
                                                                                   const HistoricalEventInput& input);

//! Overwrites event `id` with the values as one history step with `label`
//! (none when nothing changed); answers `id`. "The historical event no
//! longer exists" for an unknown id; SQLite errors, rolled back.
[[nodiscard]] std::expected<std::int64_t, StoreError> update_historical_event_edit(TreeDocument& doc,
                                                                                   std::string_view label,
                                                                                   std::int64_t id,
                                                                                   const HistoricalEventInput& input);

//! Deletes event `id` as one history step with `label`; answers `id`. "The
//! historical event no longer exists" for an unknown id; SQLite errors,
//! rolled back.
[[nodiscard]] std::expected<std::int64_t, StoreError> delete_historical_event_edit(TreeDocument& doc,
                                                                                   std::string_view label,
                                                                                   std::int64_t id);

//! Writes {"id","name","start_year","end_year","place","description","hidden"}.
void write_json(json::Writer& writer, const HistoricalEvent& event);

}  // namespace qvl::store::tools
