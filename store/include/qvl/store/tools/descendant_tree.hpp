// The nested tree of a person's descendants to a number of generations, for
// the descendant chart and report. Read only; a loop in the parent links is
// cut at the first person repeated along one line of descent.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "qvl/store/people/person_summary.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::tools {

//! Generations the descendant-tree command shows when it is not told.
inline constexpr std::uint32_t default_descendant_depth = 4;
//! The most generations the descendant-tree command shows.
inline constexpr std::uint32_t max_descendant_depth = 8;

//! One person of the tree with the descendants below it.
struct DescendantNode {
  PersonSummary person;                  //!< the person of this node
  std::vector<DescendantNode> children;  //!< children in spouse, then child order; empty at the last generation

  bool operator==(const DescendantNode&) const = default;
};

//! The depth the command uses for its optional argument: 4 when absent,
//! never more than 8.
std::uint32_t descendant_tree_depth(std::optional<std::uint32_t> requested);

//! The root's node with its descendants `depth` generations down: children
//! grouped by couple in the person's spouse order, within a couple by child
//! order; private links followed, links to missing persons left out. "person
//! not found" for a root without a row; the first SQLite error ends the
//! build with nothing partial.
[[nodiscard]] std::expected<DescendantNode, StoreError> descendant_rows(TreeDocument& doc, std::int64_t root_id,
                                                                        std::uint32_t depth);

//! The node of `person_id` with `depth` generations below it, skipping
//! children already on `path` (the ids from the root down to the parent).
//! `path` is as given again on return. Errors as descendant_rows.
[[nodiscard]] std::expected<DescendantNode, StoreError> descendant_node(TreeDocument& doc, std::int64_t person_id,
                                                                        std::uint32_t depth,
                                                                        std::vector<std::int64_t>& path);

//! Writes {"person", "children"}.
void write_json(json::Writer& writer, const DescendantNode& node);

}  // namespace qvl::store::tools
