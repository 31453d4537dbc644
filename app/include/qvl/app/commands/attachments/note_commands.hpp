// The note commands: the notes of persons, couples and facts (any number
// per record, each with a category, a private flag and a format), and the
// one record note of a source, citation, repository or media item.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/attachments/note.hpp"
#include "qvl/store/attachments/record_note_edits.hpp"

namespace qvl::app {
struct AppState;
}

namespace qvl::app::commands {

struct AppHandle;

//! Adds a note to `target` as "Add note" and announces; gives its id. Left
//! out: the empty category, not private, the format "plain". The text is
//! stored as given, also when empty.
[[nodiscard]] std::expected<std::int64_t, std::string> add_note(store::LinkTarget target, std::string text,
                                                                std::optional<std::string> category,
                                                                std::optional<bool> is_private,
                                                                std::optional<std::string> format, AppState& state,
                                                                const AppHandle& app);

//! Replaces the note's text and each given member (a left-out one keeps its
//! stored value) as "Edit note" and announces.
[[nodiscard]] std::expected<void, std::string> update_note(std::int64_t id, std::string text,
                                                           std::optional<bool> is_private,
                                                           std::optional<std::string> format,
                                                           std::optional<std::string> category, AppState& state,
                                                           const AppHandle& app);

//! Deletes the note as "Delete note" and announces.
[[nodiscard]] std::expected<void, std::string> delete_note(std::int64_t id, AppState& state, const AppHandle& app);

//! The notes of `target` in id order; none for a record without notes or
//! one that does not exist.
[[nodiscard]] std::expected<std::vector<store::Note>, std::string> notes_for(store::LinkTarget target, AppState& state);

//! The record note of the record (`kind`, `id`), or none.
[[nodiscard]] std::expected<std::optional<store::RecordNote>, std::string> get_record_note(std::string kind,
                                                                                           std::int64_t id,
                                                                                           AppState& state);

//! Stores the record note of (`kind`, `id`) and gives its id, or removes it
//! for a blank text and gives none; announces after every success, also
//! when nothing changed.
[[nodiscard]] std::expected<std::optional<std::int64_t>, std::string> set_record_note(
    std::string kind, std::int64_t id, std::string text, std::optional<bool> is_private,
    std::optional<std::string> format, AppState& state, const AppHandle& app);

}  // namespace qvl::app::commands
