// Storing a tree's smart filters (checked, normalised, one undoable step)
// and describing their conditions in the words the filter dialog shows.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/store/filters/smart_filters.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! Trims names, gives new ids where needed, checks names, colours and
//! criteria, and stores the list as one history step (an empty list deletes
//! the row). Answers the list as stored; fails with "A smart filter needs a
//! name.", the duplicate-name or unknown-colour message, a criterion's
//! message or an SQLite error, and then writes nothing.
[[nodiscard]] std::expected<std::vector<SmartFilter>, StoreError> save_smart_filters(TreeDocument& doc,
                                                                                     std::vector<SmartFilter> filters,
                                                                                     std::string_view label);

//! Writes the stored form of the list (or deletes the row when it is
//! empty) as one step labelled `label`; no step when nothing changed.
[[nodiscard]] std::expected<void, StoreError> smart_filters_edit(TreeDocument& doc, std::string_view label,
                                                                 const std::vector<SmartFilter>& filters,
                                                                 std::string_view text);

//! The one-line description of a condition; never fails.
std::string describe_condition(TreeDocument& doc, const FilterCondition& condition);

//! "In: …" or "Out: …" for a criterion; never fails.
std::string describe_criterion(TreeDocument& doc, bool include, const Criterion& criterion);

//! The person's stored display name, "(unnamed)" when blank, "(deleted
//! person)" when the person cannot be read.
std::string person_label(TreeDocument& doc, std::int64_t person_id);

//! The name of a fact type: "Sex" and "Name" for SEX and NAME, the tree's
//! fact type name, else the built-in name or the tag.
std::string fact_type_label(TreeDocument& doc, std::string_view tag);

}  // namespace qvl::store
