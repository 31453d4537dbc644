// The descendant tree: depth, spouse and child order, private links, links
// to deleted persons, loops in the data, the exact record, and the depth the
// command uses.
#include "qvl/store/tools/descendant_tree.hpp"

#include <gtest/gtest.h>

#include "people/person_tree_fixture.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::store::tools {
namespace {

using store::test_support::error_text;
using store::test_support::ok;
using store::test_support::PersonTree;

// The tree as nested display names: "Root(Child(Grandchild),Other)".
std::string shape(const DescendantNode& node) {
  std::string out = node.person.display_name;
  if (node.children.empty()) return out;
  out += "(";
  for (std::size_t i = 0; i < node.children.size(); ++i) {
    if (i > 0) out += ",";
    out += shape(node.children[i]);
  }
  return out + ")";
}

class DescendantTree : public PersonTree {
 protected:
  // Root has two couples; the later-created one comes first in Root's spouse
  // order. Grand is also recorded as a parent of Root (a loop), C2's link is
  // private, and one link of the first couple points at a deleted person.
  void SetUp() override {
    root = person("Root");
    const std::int64_t second_spouse = person("Second");
    const std::int64_t first_spouse = person("First");
    const std::int64_t c3 = person("C3");
    const std::int64_t c1 = person("C1");
    const std::int64_t c2 = person("C2");
    grand = person("Grand");
    const std::int64_t later = family(root, second_spouse, {c3});
    const std::int64_t earlier = family(root, first_spouse, {c1, c2});
    family(c1, std::nullopt, {grand});
    family(grand, std::nullopt, {root});
    const std::int64_t gone = person("Gone");
    ok(add_child_link(doc(), earlier, gone, "birth"));
    ASSERT_TRUE(doc().execute_batch("UPDATE relationship SET order1=2 WHERE id=" + std::to_string(later) +
                                    "; UPDATE relationship SET order1=1 WHERE id=" + std::to_string(earlier) +
                                    "; UPDATE child_link SET private=1 WHERE child_id=" + std::to_string(c2) +
                                    "; PRAGMA foreign_keys=OFF; DELETE FROM person WHERE id=" + std::to_string(gone) +
                                    "; PRAGMA foreign_keys=ON"));
  }

  std::int64_t root = 0;
  std::int64_t grand = 0;
};

TEST_F(DescendantTree, DepthOrderAndLoops) {
  struct Case {
    std::uint32_t depth;
    std::string shape;
  };
  const std::vector<Case> cases = {
      {0, "Root"},
      {1, "Root(C1,C2,C3)"},
      {2, "Root(C1(Grand),C2,C3)"},
      // Grand's child is Root itself: cut, not expanded again.
      {8, "Root(C1(Grand),C2,C3)"},
  };
  for (const Case& c : cases) {
    auto tree = descendant_rows(doc(), root, c.depth);
    ASSERT_TRUE(tree.has_value()) << error_text(tree);
    EXPECT_EQ(shape(*tree), c.shape) << "depth " << c.depth;
  }
  // Started lower down, the loop shows Root once under Grand.
  auto from_grand = descendant_rows(doc(), grand, 8);
  ASSERT_TRUE(from_grand.has_value()) << error_text(from_grand);
  EXPECT_EQ(shape(*from_grand), "Grand(Root(C1,C2,C3))");
}

TEST_F(DescendantTree, RecordAndMissingRoot) {
  auto tree = descendant_rows(doc(), grand, 0);
  ASSERT_TRUE(tree.has_value()) << error_text(tree);
  json::Writer writer;
  writer.value(*tree);
  EXPECT_EQ(writer.text(), "{\"person\":{\"id\":" + std::to_string(grand) +
                               ",\"display_name\":\"Grand\",\"sex\":\"Unknown\",\"birth\":null,\"death\":null},"
                               "\"children\":[]}");
  EXPECT_EQ(error_text(descendant_rows(doc(), 9999, 4)), "person not found");
}

TEST(DescendantTreeDepth, DefaultAndCap) {
  EXPECT_EQ(descendant_tree_depth(std::nullopt), 4u);
  EXPECT_EQ(descendant_tree_depth(0), 0u);
  EXPECT_EQ(descendant_tree_depth(8), 8u);
  EXPECT_EQ(descendant_tree_depth(9), 8u);
}

}  // namespace
}  // namespace qvl::store::tools
