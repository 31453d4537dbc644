// Child links: the rows that make a person a child of a couple, with the
// natures of the two parent sides, the child's place among the couple's
// children and which parent set is the child's preferred one.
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

//! One child of a couple.
struct ChildLinkEntry {
  std::int64_t child_id = 0;     //!< the child
  std::string father_nature;     //!< nature toward the person1 parent
  std::string mother_nature;     //!< nature toward the person2 parent
  std::int64_t child_order = 0;  //!< place among the couple's children

  bool operator==(const ChildLinkEntry&) const = default;
};

//! Links the child to the couple as its last child with the trimmed nature
//! ("birth" when blank) on both sides, preferred when the child has no
//! preferred link yet; an existing link stays unchanged.
[[nodiscard]] std::expected<void, StoreError> add_child_link(TreeDocument& doc, std::int64_t relationship_id,
                                                             std::int64_t child_id, std::string_view nature);

//! The couple's children in child order, then link id; private links only
//! when asked for.
[[nodiscard]] std::expected<std::vector<ChildLinkEntry>, StoreError> child_links_of_relationship(
    TreeDocument& doc, std::int64_t relationship_id, bool include_private);

//! The children linked by a preferred link to any couple of the person
//! (never the person itself), without repeats, in no particular order.
[[nodiscard]] std::expected<std::vector<std::int64_t>, StoreError> preferred_children(TreeDocument& doc,
                                                                                      std::int64_t person_id);

//! An edit of one parent link: what is given is changed, the rest stays.
struct ChildLinkEdit {
  std::int64_t child_id = 0;                 //!< the child
  std::int64_t relationship_id = 0;          //!< the couple
  std::optional<std::string> father_nature;  //!< new nature toward person1
  std::optional<std::string> mother_nature;  //!< new nature toward person2
  std::optional<std::int64_t> child_order;   //!< new place among the couple's children
  std::optional<bool> preferred;             //!< make (or unmake) the preferred parent set
};

//! Applies the edit inside a genealogy_edit frame: a preferred link clears
//! the child's other preferred links, a child order renumbers the couple's
//! children around this one, then the natures and the flag are written.
//! "child link not found" when the child has no link to the couple.
[[nodiscard]] std::expected<void, StoreError> apply_child_link_update(TreeDocument& doc, const ChildLinkEdit& edit);

}  // namespace qvl::store
