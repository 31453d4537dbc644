// Privatize File mode: a per-tree setting that, while on, hides the details
// of living persons and refuses every change to the tree. It lives in the
// tree's connection alone: temporary tables hold the living persons and
// their couples, temporary views named person, person_name and fact stand in
// front of the real tables (so every unqualified query reads masked rows),
// and temporary triggers refuse writes with "This tree is privatized. Turn
// off File → Privatize File to make changes." The front end's own "ui:"
// settings stay writable. Whether the mode is in force is decided by the
// temporary table privatized_living, not by the setting.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! Applies the mode from scratch when the setting "privatized" is "1":
//! gives true when applied, false (and no temporary objects) when the
//! setting is off. On failure every temporary object is removed again and
//! the error is returned.
[[nodiscard]] std::expected<bool, StoreError> privatize(TreeDocument& doc);

//! Drops every temporary object of the mode; SQLite errors are returned.
[[nodiscard]] std::expected<void, StoreError> unprivatize(TreeDocument& doc);

//! Writes the setting on or off and applies it; SQLite errors are returned.
[[nodiscard]] std::expected<void, StoreError> switch_privatized(TreeDocument& doc, bool on);

//! Whether the mode is in force on this connection; false on any error.
bool is_privatized(TreeDocument& doc);

//! Whether the setting "privatized" holds exactly "1"; SQLite errors are
//! returned.
[[nodiscard]] std::expected<bool, StoreError> privatized_setting(TreeDocument& doc);

//! The persons the mode treats as living, or nothing when the mode is not
//! in force; SQLite errors are returned.
[[nodiscard]] std::expected<std::optional<std::unordered_set<std::int64_t>>, StoreError> living_person_ids(
    TreeDocument& doc);

//! The select expression of one column of the person view: the birth_ and
//! death_ columns read NULL for living persons, every other column as it is.
std::string privatized_person_column(std::string_view column);

}  // namespace qvl::store
