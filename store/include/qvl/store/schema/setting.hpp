// Per-tree settings: name and value rows of the table `setting`.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! Writes the setting: a new name adds a row, an existing one gets the new
//! value. SQLite errors are returned.
[[nodiscard]] std::expected<void, StoreError> upsert_setting(TreeDocument& doc, std::string_view name,
                                                             std::string_view value);

//! The value of the setting, or nothing when it has no row. A row whose
//! value is NULL is the column-type error (values are never stored NULL).
[[nodiscard]] std::expected<std::optional<std::string>, StoreError> query_setting_value(TreeDocument& doc,
                                                                                        std::string_view name);

//! Removes the setting's row; a setting without one is no failure. SQLite
//! errors are returned.
[[nodiscard]] std::expected<void, StoreError> delete_setting(TreeDocument& doc, std::string_view name);

}  // namespace qvl::store
