// The fact commands: adding, editing, deleting and preferring a fact of a
// person or couple, saving a death fact that also marks the person's
// couples, the notes of one fact, the completions of the data-entry fields
// and the check of a typed date.
//
// Every fact write stores its date text in the date rules' display form and
// its place in the place rules' normal form, so the editors and the import
// store the same texts. The date check needs no tree.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/core/date_entry.hpp"
#include "qvl/core/date_json.hpp"
#include "qvl/store/attachments/note.hpp"
#include "qvl/store/facts/fact.hpp"
#include "qvl/store/facts/fact_edits.hpp"

namespace qvl::app {
struct AppState;
}

namespace qvl::app::commands {

struct AppHandle;

//! Checks the input's date and place before the tree is taken (so their
//! messages come before "no tree is open"), adds the fact as "Add fact" and
//! announces; gives the new id.
[[nodiscard]] std::expected<std::int64_t, std::string> add_fact(store::FactInput input, AppState& state,
                                                                const AppHandle& app);

//! Saves fact `id` as "Edit fact" and announces. With `preserve_date` true
//! only the place is checked and the fact keeps its stored date text ("fact
//! not found" when `id` is not one of the input owner's facts); otherwise the
//! input is checked as add_fact checks it, once the tree is held.
[[nodiscard]] std::expected<void, std::string> update_fact(std::int64_t id, store::FactInput input,
                                                           std::optional<bool> preserve_date, AppState& state,
                                                           const AppHandle& app);

//! Deletes the fact with its attachments as "Delete fact" and announces.
[[nodiscard]] std::expected<void, std::string> delete_fact(std::int64_t id, AppState& state, const AppHandle& app);

//! Makes the fact the preferred one of its tag as "Make preferred fact" and
//! announces.
[[nodiscard]] std::expected<void, std::string> set_preferred_fact(std::int64_t id, AppState& state,
                                                                  const AppHandle& app);

//! Adds (no `id`) or saves a person's death fact, setting the person's
//! ongoing couples to deceased in the same step, and announces. The stored
//! date is kept only for an `id` with `preserve_date` true, as update_fact
//! keeps it.
[[nodiscard]] std::expected<store::DeathFactResult, std::string> save_death_fact(std::optional<std::int64_t> id,
                                                                                 store::FactInput input,
                                                                                 std::optional<bool> preserve_date,
                                                                                 AppState& state, const AppHandle& app);

//! The notes of the fact in id order; an unknown fact has none.
[[nodiscard]] std::expected<std::vector<store::Note>, std::string> fact_notes(std::int64_t fact_id, AppState& state);

//! The values the tree already uses in `field` ("given", "surname",
//! "description", "source_title") that begin with `prefix`, most used
//! first: at most `limit` of them, 12 when absent, clamped to 1..50.
[[nodiscard]] std::expected<std::vector<std::string>, std::string> fastfield_values(std::string field,
                                                                                    std::string prefix,
                                                                                    std::optional<std::string> tag,
                                                                                    std::optional<std::int64_t> limit,
                                                                                    AppState& state);

//! The check of a typed date: day first unless `month_first`, the double
//! year added before `double_cutoff` when one is given. Never fails and
//! needs no tree.
core::DateCheck date_check(std::string text, std::optional<bool> month_first,
                           std::optional<std::int32_t> double_cutoff);

}  // namespace qvl::app::commands
