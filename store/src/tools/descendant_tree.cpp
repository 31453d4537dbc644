// Builds the descendant tree one node at a time from the couples and child
// links of each person. The guard against loops is per line of descent: a
// person reached along two lines (a pedigree collapse) is shown under each.
#include "qvl/store/tools/descendant_tree.hpp"

#include <algorithm>

#include "qvl/base/expected_try.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/families/child_link.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/families/relationship.hpp"

namespace qvl::store::tools {

std::uint32_t descendant_tree_depth(std::optional<std::uint32_t> requested) {
  return std::min(requested.value_or(default_descendant_depth), max_descendant_depth);
}

std::expected<DescendantNode, StoreError> descendant_node(TreeDocument& doc, std::int64_t person_id,
                                                          std::uint32_t depth, std::vector<std::int64_t>& path) {
  DescendantNode node;
  QVL_TRY(summary, get_person_summary(doc, person_id));
  node.person = std::move(summary);
  path.push_back(person_id);
  // The path must shrink again on every way out, errors included.
  auto build_children = [&]() -> std::expected<void, StoreError> {
    if (depth == 0) return {};
    QVL_TRY(couples, relationships_of_person(doc, person_id));
    for (const RelationshipRow& couple : couples) {
      QVL_TRY(links, child_links_of_relationship(doc, couple.id, true));
      for (const ChildLinkEntry& link : links) {
        if (std::find(path.begin(), path.end(), link.child_id) != path.end()) continue;
        QVL_TRY(exists, person_exists(doc, link.child_id));
        if (!exists) continue;
        QVL_TRY(child, descendant_node(doc, link.child_id, depth - 1, path));
        node.children.push_back(std::move(child));
      }
    }
    return {};
  };
  auto built = build_children();
  path.pop_back();
  if (!built) return std::unexpected(std::move(built).error());
  return node;
}

std::expected<DescendantNode, StoreError> descendant_rows(TreeDocument& doc, std::int64_t root_id,
                                                          std::uint32_t depth) {
  std::vector<std::int64_t> path;
  return descendant_node(doc, root_id, depth, path);
}

void write_json(json::Writer& writer, const DescendantNode& node) {
  writer.begin_object();
  writer.member("person", node.person);
  writer.member("children", node.children);
  writer.end_object();
}

}  // namespace qvl::store::tools
