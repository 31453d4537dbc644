// Custom fact types made on demand: the lookup by name that the GEDCOM import
// uses for EVEN and FACT lines with a TYPE, and the choice of a free tag for
// a new custom type. Neither opens a savepoint nor records history: the
// caller's transaction holds them.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! The LIKE pattern of the class family of an accepted class: "person%" for
//! "person_event" and "person_attribute", "relationship%" for
//! "relationship_event" and "relationship_attribute" (compared exactly);
//! nothing for any other class, which users and imports may not give.
std::optional<std::string_view> fact_class_family_pattern(std::string_view fact_class);

//! The first free tag for a custom type of this name: "_" + up to twelve
//! ASCII letters and digits of the trimmed name (letters upper-cased; "FACT"
//! when none), then "1" to "999" on clashes. "Could not choose a tag for the
//! new fact" when all 1,000 are taken; SQLite errors are returned.
[[nodiscard]] std::expected<std::string, StoreError> new_custom_fact_tag(TreeDocument& doc, std::string_view name);

//! The tag of the fact type named `name` (trimmed, compared without regard
//! to case) in the class family of `fact_class` ("person_event",
//! "person_attribute", "relationship_event", "relationship_attribute"),
//! built-in types first, then the lowest id; when none exists a custom type
//! is inserted and its new tag given. Fails with "Enter a fact name" for a
//! blank name, "Unknown fact type “{class}”" for another class, or the
//! SQLite error.
[[nodiscard]] std::expected<std::string, StoreError> find_or_add_custom_fact_type(TreeDocument& doc,
                                                                                  std::string_view name,
                                                                                  std::string_view fact_class);

}  // namespace qvl::store
