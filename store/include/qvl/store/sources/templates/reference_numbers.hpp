// Automatic reference numbers: every person and every relationship of a
// tree can carry a whole number of its own, shown alone or with a prefix or
// suffix (the options, stored in the setting "references").
//
// Numbers are stored one row per record in `auto_reference` and handed out
// lazily: whenever the options are saved with a kind on and whenever a
// number of that kind is read, every record of the kind without a number
// and without a manual ID fact ("REFN" on a person, "REFNU" on a
// relationship) gets the next ones, in id order. A manual ID fact hides a
// record's number without removing it; switching a kind off removes all its
// numbers. The numbers are outside the undo history.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>

#include "qvl/core/record_codes.hpp"
#include "qvl/core/reference_options.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::templates {

//! The tree's options. No "references" row, a NULL value or a value that
//! does not read as options give the default options (nothing shown);
//! SQLite failures are returned.
[[nodiscard]] std::expected<core::ReferenceOptions, StoreError> reference_options_of(TreeDocument& doc);

//! Saves the options under "references" and then, per kind, numbers the
//! records that lack a number (kind on) or deletes every number of the kind
//! (kind off); all inside one savepoint, without a history step. On failure
//! the setting and the numbers are as before and the error is returned.
[[nodiscard]] std::expected<void, StoreError> store_reference_options(TreeDocument& doc,
                                                                      const core::ReferenceOptions& options);

//! Gives every record of the kind without a number and without a manual ID
//! fact the next numbers above the kind's highest, in ascending id order.
//! Kinds other than person and relationship do nothing. SQLite failures
//! are returned.
[[nodiscard]] std::expected<void, StoreError> assign_reference_numbers(TreeDocument& doc, core::TargetKind kind);

//! The shown number of one record: absent when its kind is not numbered
//! (or is neither person nor relationship), when it has no number, or when
//! a manual ID fact hides it. Numbers missing records of the kind first;
//! SQLite failures of that or of the reads are returned.
[[nodiscard]] std::expected<std::optional<std::string>, StoreError> reference_number_of(TreeDocument& doc,
                                                                                        std::int64_t record_id,
                                                                                        core::TargetKind kind);

//! Every shown number of the kind by record id (rows of deleted records
//! included); empty when the kind is not numbered. Numbers missing records
//! first; SQLite failures are returned.
[[nodiscard]] std::expected<std::map<std::int64_t, std::string>, StoreError> reference_numbers_of_kind(
    TreeDocument& doc, core::TargetKind kind);

}  // namespace qvl::store::templates
