// The commands of the Manage Relationships tool and of the parent-type
// review: listing couples or parent links of one type, changing the type
// or status of chosen rows (announced only when a row changed), the links
// whose two sides disagree, and marking one of them reviewed.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/store/families/manage_relationships.hpp"
#include "qvl/store/families/parent_nature_review.hpp"

namespace qvl::app {
struct AppState;
}

namespace qvl::app::commands {

struct AppHandle;

//! The couples of type `rel_type` (narrowed to `status` when given), or the
//! parent links of that nature.
[[nodiscard]] std::expected<std::vector<store::ManagedRelationship>, std::string> manage_relationships_list(
    store::RelationshipGroup group, std::string rel_type, std::optional<std::string> status, AppState& state);

//! Gives the rows named by `keys` the type and status given, as one step;
//! answers how many rows changed and announces only when that is not 0.
[[nodiscard]] std::expected<std::uint64_t, std::string> manage_relationships_apply(
    std::vector<store::RelationshipKey> keys, std::optional<std::string> rel_type, std::optional<std::string> status,
    AppState& state, const AppHandle& app);

//! The parent links still to review, of one child or of all.
[[nodiscard]] std::expected<std::vector<store::ParentNatureAmbiguity>, std::string> parent_nature_ambiguities(
    std::optional<std::int64_t> child_id, AppState& state);

//! Marks the parent types of the child's link to the couple as reviewed.
[[nodiscard]] std::expected<void, std::string> mark_parent_nature_reviewed(std::int64_t child_id,
                                                                           std::int64_t relationship_id,
                                                                           AppState& state, const AppHandle& app);

}  // namespace qvl::app::commands
