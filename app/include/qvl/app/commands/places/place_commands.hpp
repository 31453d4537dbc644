// The place commands of the Places workspace: the place list, saving,
// adding and deleting a place, its authority state and where it is used.
// The three edits announce "tree-changed" after every success; adding a
// name that exists finds that place and announces all the same.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/store/attachments/usage_rows.hpp"
#include "qvl/store/places/place.hpp"
#include "qvl/store/places/place_merges.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::app::commands {

//! The places a list shows when no limit is asked for.
inline constexpr std::int64_t default_place_list_limit = 500;

//! The authority state of one place.
struct PlaceAuthority {
  std::optional<std::string> standardized_name;  //!< `standardized_name`
  bool locality_verified = false;                //!< `locality_verified` not 0

  bool operator==(const PlaceAuthority&) const = default;
};

//! Writes {"standardized_name","locality_verified"}.
void write_json(json::Writer& writer, const PlaceAuthority& authority);

//! At most `limit` places (500 when absent; a negative limit lists all) in
//! byte order of their names; a failed query answers SQLite's own text.
[[nodiscard]] std::expected<std::vector<store::Place>, std::string> list_places(std::optional<std::int64_t> limit,
                                                                                AppState& state);

//! Writes `input` over its place ("Save place").
[[nodiscard]] std::expected<void, std::string> save_place(store::Place input, AppState& state, const AppHandle& app);

//! Writes the places an automatic location run found as one step ("Locate
//! N places"); answers how many it saved.
[[nodiscard]] std::expected<std::int64_t, std::string> locate_places(std::vector<store::Place> places, AppState& state,
                                                                     const AppHandle& app);

//! The id of the place the text names, added when there is none.
[[nodiscard]] std::expected<std::int64_t, std::string> create_place(std::string name, AppState& state,
                                                                    const AppHandle& app);

//! Deletes place `id`, which no fact may use ("Delete place").
[[nodiscard]] std::expected<void, std::string> delete_place(std::int64_t id, AppState& state, const AppHandle& app);

//! The standardised name and verified mark of place `id`; a missing place
//! is "Query returned no rows".
[[nodiscard]] std::expected<PlaceAuthority, std::string> place_authority(std::int64_t id, AppState& state);

//! The facts on place `id`; a failed query answers SQLite's own text.
[[nodiscard]] std::expected<std::vector<store::UsageRow>, std::string> place_usage(std::int64_t id, AppState& state);

//! The facts on the places `ids`, one row per person.
[[nodiscard]] std::expected<std::vector<store::places::PlaceScopeRow>, std::string> place_usage_scope(
    std::vector<std::int64_t> ids, AppState& state);

}  // namespace qvl::app::commands
