// The commands that add, save and delete persons: the person form, the Add
// Person form with birth, death and a note, the quick add from a name, and
// the two deletions (guarded and forced). Each is one undoable edit of the
// calling window's tree, announced with "tree-changed" only after it
// succeeded; a refused or failed call changes nothing and sends nothing.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "qvl/store/people/person.hpp"

namespace qvl::app {
struct AppState;
}

namespace qvl::app::commands {

struct AppHandle;

//! The most records that may hang on a person `delete_person` removes
//! without the user's confirmation.
inline constexpr std::int64_t max_unconfirmed_person_links = 25;

//! Saves the person form: edits person `id` when given ("Edit person"),
//! else adds a person ("Add person"). Answers the person's id.
[[nodiscard]] std::expected<std::int64_t, std::string> save_person(std::optional<std::int64_t> id,
                                                                   store::PersonInput input, AppState& state,
                                                                   const AppHandle& app);

//! The Add Person form. Its texts are checked before the tree is taken, so
//! their messages come before "no tree is open". `suffix` is the name's
//! suffix, typed after the slashed surname ("Jean /Dupont/ Jr."). Answers
//! the new id.
[[nodiscard]] std::expected<std::int64_t, std::string> create_person(
    std::string given, std::string surname, std::string sex, std::optional<std::string> birth_date,
    std::optional<std::string> birth_place, std::optional<std::string> death_date,
    std::optional<std::string> death_place, std::optional<std::string> note, std::optional<std::string> suffix,
    AppState& state, const AppHandle& app);

//! A person from a name alone; two blank name parts give a person without
//! any name. Answers the new id.
[[nodiscard]] std::expected<std::int64_t, std::string> create_person_quick(std::string given, std::string surname,
                                                                           std::string sex, AppState& state,
                                                                           const AppHandle& app);

//! Deletes the person unless more than 25 records hang on it (facts, notes,
//! citations, media, parent, spouse and child links); then it fails with
//! the confirmation message and changes nothing.
[[nodiscard]] std::expected<void, std::string> delete_person(std::int64_t id, AppState& state, const AppHandle& app);

//! Deletes the person whatever hangs on it.
[[nodiscard]] std::expected<void, std::string> force_delete_person(std::int64_t id, AppState& state,
                                                                   const AppHandle& app);

}  // namespace qvl::app::commands
