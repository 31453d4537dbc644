// The parent-nature review. A child link stores its nature towards each
// partner of the couple by slot (father_nature towards person1, mother_nature
// towards person2), but earlier versions wrote a parent's type by the
// parent's sex. Once per tree, on open, the recorded parent-link edits are
// examined for links that such an edit may have written to the wrong side;
// those links are kept as review candidates in a setting, listed until the
// user marks them reviewed or their natures agree. Stored natures are never
// changed here.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class TreeDocument;

//! The setting that holds the candidates once the examination has run.
inline constexpr std::string_view parent_nature_upgrade_setting = "genealogy:parent-nature-upgrade-0.2";

//! One link to review.
struct ParentNatureAmbiguity {
  std::int64_t child_id = 0;         //!< the child
  std::int64_t relationship_id = 0;  //!< the couple
  std::string father_nature;         //!< the link's father_nature as stored
  std::string mother_nature;         //!< the link's mother_nature as stored
  bool recorded_nature_edit = true;  //!< always true: found through a recorded edit

  bool operator==(const ParentNatureAmbiguity&) const = default;
};

//! Examines the history once: when the upgrade setting has no value yet,
//! stores the candidates with the highest step number and the time; else
//! does nothing. Records no history step; on failure nothing is written and
//! the error is returned (the next open tries again).
[[nodiscard]] std::expected<void, StoreError> parent_nature_upgrade(TreeDocument& doc);

//! The candidates still to review, of one child or of all, by child and
//! couple; empty before the upgrade ran. SQLite errors are returned.
[[nodiscard]] std::expected<std::vector<ParentNatureAmbiguity>, StoreError> list_parent_nature_candidates(
    TreeDocument& doc, std::optional<std::int64_t> child_id);

//! Marks the child's link to the couple as reviewed, as workspace step
//! "Mark parent types as reviewed" (none when it was marked already).
//! Fails with "{} has no parent link to couple #{}. Reopen Relationships
//! and choose an existing link." when there is no such link.
[[nodiscard]] std::expected<void, StoreError> mark_parent_nature_reviewed_edit(TreeDocument& doc, std::int64_t child_id,
                                                                               std::int64_t relationship_id);

//! Sets the setting `name` to "true" as a workspace step `label`, recording
//! nothing when it already holds that.
[[nodiscard]] std::expected<void, StoreError> parent_nature_reviewed_edit(TreeDocument& doc, std::string_view label,
                                                                          std::string_view name);

//! Writes {"child_id","relationship_id","father_nature","mother_nature","recorded_nature_edit"}.
void write_json(json::Writer& writer, const ParentNatureAmbiguity& ambiguity);

}  // namespace qvl::store
