// Sorting the children of every family by birth: the preview lists each
// couple whose children are not in birth order with the names before and
// after, and the apply gives the children of those couples the places
// 1 … n in birth order as one workspace history step. The apply computes its
// rows again from the tree as it is.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::tools {

//! One couple whose children would be reordered.
struct ChildOrderPreview {
  std::int64_t relationship_id = 0;  //!< the couple
  std::string parents;               //!< partners' display names joined by " & "; empty without partners
  std::vector<std::string> before;   //!< children's display names in the current order
  std::vector<std::string> after;    //!< the same names in birth order
  //! For the apply only: (child link id, new child_order), orders 1 … n.
  std::vector<std::pair<std::int64_t, std::int64_t>> new_orders;

  bool operator==(const ChildOrderPreview&) const = default;
};

//! The label of the child-sort step: "Sort all children by birth".
inline constexpr std::string_view child_sort_label = "Sort all children by birth";

//! Every couple with at least two children whose birth order (by the
//! children's birth sort key, undated last, ties in their current order)
//! differs from the current order, by ascending relationship id; the first
//! SQLite error otherwise.
[[nodiscard]] std::expected<std::vector<ChildOrderPreview>, StoreError> child_sort_preview_rows(TreeDocument& doc);

//! Re-sorts what child_sort_preview_rows lists now as one step; gives the
//! number of couples re-sorted (0: no step). An SQLite error rolls every
//! change back.
[[nodiscard]] std::expected<std::uint64_t, StoreError> apply_child_sort(TreeDocument& doc);

//! Writes the new orders of `rows` inside one workspace edit labelled
//! `label` whose scope is the child links `link_ids`; gives the number of
//! rows.
[[nodiscard]] std::expected<std::uint64_t, StoreError> sort_children_edit(TreeDocument& doc, std::string_view label,
                                                                          const std::vector<std::int64_t>& link_ids,
                                                                          const std::vector<ChildOrderPreview>& rows);

//! Writes {"relationship_id","parents","before","after"}; the new orders
//! stay with the apply.
void write_json(json::Writer& writer, const ChildOrderPreview& row);

}  // namespace qvl::store::tools
