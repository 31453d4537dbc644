// The workspace edits of one place record: add (or find) a place from typed
// text, save every field of an existing place (deciding whether its
// standardisation and verified mark survive), save the places an automatic
// location run found as one step, and delete a place no fact
// uses together with its tasks and web links.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "qvl/store/places/place.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! The id of the place named by the normalised `text` (parts trimmed and
//! joined with ", "): found without a step, or added with the step "Add
//! place". Fails with the parse message, "Enter a place name" or an SQLite
//! error.
[[nodiscard]] std::expected<std::int64_t, StoreError> add_place_edit(TreeDocument& doc, std::string_view text);

//! Writes `place` over its row (name trimmed) with the step "Save place";
//! answers its id. A new name clears the standardised name; a new name,
//! coordinates, country code or hierarchy clear the verified mark. Fails
//! before the frame with "Place name is required", "Latitude must be
//! −90…90; longitude −180…180" or "Enter both coordinates, or leave both
//! blank"; inside it with "Place no longer exists" or an SQLite error (a
//! name another place bears).
[[nodiscard]] std::expected<std::int64_t, StoreError> save_place_edit(TreeDocument& doc, const Place& place);

//! Writes the locations that a run of automatic location found as one
//! history step "Locate N places" ("Locate 1 place"), so one undo takes the
//! whole run back. Only each place's coordinates and country code (when
//! given) are written, and only while the place still exists and has no
//! valid coordinates: a place edited, located or deleted by hand meanwhile
//! keeps what the user did. New coordinates clear the verified mark. Answers
//! how many places were written (0, with no step, for none). Fails before
//! the frame with "Latitude must be −90…90; longitude −180…180" when a place
//! lacks a valid pair, or with an SQLite error.
[[nodiscard]] std::expected<std::int64_t, StoreError> locate_places_edit(TreeDocument& doc,
                                                                         std::span<const Place> places);

//! The scope of a place delete: its row and its tasks and web links.
[[nodiscard]] std::expected<nlohmann::json, StoreError> snapshot_deleted_place(TreeDocument& doc, std::int64_t id);

//! Deletes place `id` with its tasks and web links under `label`; answers
//! `id`. Fails with "This place is in use. Move its facts to another place
//! before deleting it.", "Place no longer exists" or an SQLite error.
[[nodiscard]] std::expected<std::int64_t, StoreError> delete_place_edit(TreeDocument& doc, std::string_view label,
                                                                        std::int64_t id);

}  // namespace qvl::store
