// Checks that keep the family graph sound before a user's family edit
// reaches the store, and the three checked edits built on them: linking a
// spouse, setting a child's parents and editing a parent link.
//
// Every refusal is a Message meant for the user, naming persons by their
// display names ("[No Spouse Entered]" when a person has none). The checks
// only read; the edits write only after their checks have passed.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "qvl/store/families/child_link.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! The person's display name when it can be read and is not blank, else
//! "[No Spouse Entered]" (also for no id and for a failed read). Never fails.
std::string person_name_label(TreeDocument& doc, std::optional<std::int64_t> person_id);

//! Refuses an empty couple, a partner that no longer exists, and the same
//! person in both slots.
[[nodiscard]] std::expected<void, StoreError> validate_couple_members(TreeDocument& doc,
                                                                      std::optional<std::int64_t> first,
                                                                      std::optional<std::int64_t> second);

//! Refuses a missing child and a parent who is the child or one of its
//! descendants.
[[nodiscard]] std::expected<void, StoreError> check_no_ancestor_cycle(TreeDocument& doc, std::int64_t child_id,
                                                                      std::optional<std::int64_t> first_parent,
                                                                      std::optional<std::int64_t> second_parent);

//! The two checks above, then refuses a second link of the child to a
//! couple of exactly these parents (other than `except_relationship`).
[[nodiscard]] std::expected<void, StoreError> check_parent_set_unique(TreeDocument& doc, std::int64_t child_id,
                                                                      std::optional<std::int64_t> first_parent,
                                                                      std::optional<std::int64_t> second_parent,
                                                                      std::optional<std::int64_t> except_relationship);

//! Refuses an edit of a parent link that does not exist, a nature that is
//! not one of the nine nature keys, and a negative child order.
[[nodiscard]] std::expected<void, StoreError> validate_child_link_edit(TreeDocument& doc, std::int64_t child_id,
                                                                       std::int64_t relationship_id,
                                                                       const std::optional<std::string>& father_nature,
                                                                       const std::optional<std::string>& mother_nature,
                                                                       std::optional<std::int64_t> child_order);

//! Checks the couple, finds or creates it, sets a non-empty status and logs
//! the link; gives the couple's id.
[[nodiscard]] std::expected<std::int64_t, StoreError> link_spouse_relationship(TreeDocument& doc, std::int64_t first,
                                                                               std::optional<std::int64_t> second,
                                                                               std::string_view status);

//! Checks the parents and the ancestor rule, then links the child to their
//! couple (created when missing) inside one genealogy_edit frame; gives the
//! couple's id.
[[nodiscard]] std::expected<std::int64_t, StoreError> set_parents_validated(TreeDocument& doc, std::int64_t child_id,
                                                                            std::optional<std::int64_t> first_parent,
                                                                            std::optional<std::int64_t> second_parent,
                                                                            std::string_view nature);

//! validate_child_link_edit, then apply_child_link_update with the whole edit.
[[nodiscard]] std::expected<void, StoreError> update_child_link_validated(TreeDocument& doc, const ChildLinkEdit& edit);

}  // namespace qvl::store
