// Child sorting over a small tree: which families are listed and how, the
// stable birth order with undated children last, and the renumbering as one
// undoable step.
#include "qvl/store/tools/child_sort.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "history/history_fixture.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::store::tools {
namespace {

using store::test_support::dump_tree;
using store::test_support::exec;
using store::test_support::expect_undo_redo;
using store::test_support::newest_step;
using store::test_support::ok;

// A tree is filled with families in known child orders, then the preview, the renumbering and the
// history are checked against one another. The preview must name exactly the families that the
// renumbering changes. Dumps of the tree taken just before and just after the renumbering serve as
// the two states between which undo and redo must move, so nothing else may write to the tree
// between them.
class ChildSortTest : public store::test_support::PersonTree {
 protected:
  // Without a date no BIRT fact is written at all, which is what makes a child undated here.
  std::int64_t born(const std::string& given, std::optional<std::string> date) {
    std::int64_t id = person(given, "Lund");
    if (date) fact(id, "BIRT", *date);
    return id;
  }
  // Works only once the child has been linked to a family, and expects one link per child, as a
  // second link would make the answer ambiguous.
  std::int64_t link_of(std::int64_t child) {
    return ok(query_integer(doc(), "SELECT id FROM child_link WHERE child_id=?1", {child}));
  }
  // Gives text such as "7:1 9:2", child id before order number. The sort sits in the inner SELECT
  // so that the rows reach group_concat already ordered, with the link id settling equal numbers.
  std::string orders(std::int64_t couple) {
    return scalar(
        "SELECT group_concat(child_id || ':' || child_order, ' ') FROM "
        "(SELECT child_id, child_order FROM child_link WHERE relationship_id=" +
        std::to_string(couple) + " ORDER BY child_order, id)");
  }
};

TEST_F(ChildSortTest, ListsFamiliesOutOfBirthOrderAndRenumbersThem) {
  const std::int64_t father = person("Olaf", "Lund");
  const std::int64_t mother = person("Karin", "Berg");
  const std::int64_t late = born("Late", "1850");
  const std::int64_t undated = born("Undated", std::nullopt);
  const std::int64_t early = born("Early", "1840");
  const std::int64_t twin = born("Twin", "1840");
  // The order in this list is the starting order. Early and Twin share 1840, so they must keep
  // their relative places.
  const std::int64_t couple = family(father, mother, {late, undated, early, twin});
  // In birth order already, with gaps in the numbers: not listed.
  const std::int64_t first = born("First", "1801");
  const std::int64_t second = born("Second", "1802");
  const std::int64_t sorted = family(father, std::nullopt, {first, second});
  exec(doc(), "UPDATE child_link SET child_order = child_order * 5 WHERE relationship_id=" + std::to_string(sorted));
  // A single child: never listed.
  family(mother, std::nullopt, {born("Only", "1900")});
  // No partners: listed with empty parents.
  const std::int64_t orphans = ok(insert_empty_relationship(doc()));
  const std::int64_t young = born("Young", "1990");
  const std::int64_t old = born("Old", "1980");
  ok(add_child_link(doc(), orphans, young, "birth"));
  ok(add_child_link(doc(), orphans, old, "birth"));

  // The last member pairs ids of child links, not of persons, with new numbers counted from 1.
  // Late moves from first to third place, behind the two children of 1840 and ahead of the undated
  // one.
  const std::vector<ChildOrderPreview> expected = {
      {couple,
       "Olaf Lund & Karin Berg",
       {"Late Lund", "Undated Lund", "Early Lund", "Twin Lund"},
       {"Early Lund", "Twin Lund", "Late Lund", "Undated Lund"},
       {{link_of(early), 1}, {link_of(twin), 2}, {link_of(late), 3}, {link_of(undated), 4}}},
      {orphans, "", {"Young Lund", "Old Lund"}, {"Old Lund", "Young Lund"}, {{link_of(old), 1}, {link_of(young), 2}}},
  };
  EXPECT_EQ(ok(child_sort_preview_rows(doc())), expected);

  const std::string before = dump_tree(doc());
  const std::string sorted_orders = orders(sorted);
  // The count is of families changed, not of links: the couple and the partnerless family make 2,
  // though six links belong to them.
  EXPECT_EQ(ok(apply_child_sort(doc())), 2u);
  EXPECT_EQ(newest_step(doc()), "workspace|Sort all children by birth");
  EXPECT_EQ(orders(couple), std::to_string(early) + ":1 " + std::to_string(twin) + ":2 " + std::to_string(late) +
                                ":3 " + std::to_string(undated) + ":4");
  // The gapped numbers survive, because a family already in birth order is left alone rather than
  // renumbered from 1.
  EXPECT_EQ(orders(sorted), sorted_orders);
  const std::string after = dump_tree(doc());

  // Sorted families are not listed again; no step.
  const std::string steps = scalar("SELECT COUNT(*) FROM op_history");
  // A run with nothing to do must not add to the history. The sort therefore remains the newest
  // step, the one that the undo check below has to take back.
  EXPECT_EQ(ok(apply_child_sort(doc())), 0u);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM op_history"), steps);

  expect_undo_redo(doc(), before, after);
}

TEST(ChildOrderPreviewJson, LeavesTheNewOrdersOut) {
  json::Writer writer;
  // The pairs {9, 1} and {8, 2} must leave no trace in the text, which ends after the "after"
  // list.
  writer.value(ChildOrderPreview{4, "", {"B", "A"}, {"A", "B"}, {{9, 1}, {8, 2}}});
  EXPECT_EQ(writer.text(), "{\"relationship_id\":4,\"parents\":\"\",\"before\":[\"B\",\"A\"],\"after\":[\"A\",\"B\"]}");
}

}  // namespace
}  // namespace qvl::store::tools
