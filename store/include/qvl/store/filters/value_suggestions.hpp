// Completions for the data-entry fields: the values a tree already uses in
// a name, surname, fact description or source title field that begin with
// what the user typed, most used first. Read-only.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! Up to `limit` used values of `field` ("given", "surname", "description"
//! or "source_title") that start with the trimmed `prefix` (ASCII case
//! ignored; "%" and "_" in it dropped, so never matched literally), by use
//! count then by value ignoring ASCII case; each trimmed, blanks left out,
//! each text once. `tag` narrows descriptions to facts of that tag and is
//! ignored for the other fields. Fails with "unknown fastfield {field}" or
//! an SQLite error.
[[nodiscard]] std::expected<std::vector<std::string>, StoreError> fastfield_suggestions(
    TreeDocument& doc, std::string_view field, std::string_view prefix, const std::optional<std::string>& tag,
    std::int64_t limit);

}  // namespace qvl::store
