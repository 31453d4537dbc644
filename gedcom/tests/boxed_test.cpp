// The boxed value behaves as the value it holds: deep copies, moves that
// leave an empty box, and equality where an empty box is a default value.
#include "qvl/gedcom/boxed.hpp"
#include "qvl/gedcom/document.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace qvl::gedcom {
namespace {

// Small boxes are filled through edit(), read back through get(), and told apart as empty or
// holding a value through allocated(). The value type compares member by member, so one
// expectation covers its whole contents. Addresses taken from get() show whether two reads reach
// the same object, which equal contents could not show. The last test repeats the equality and
// copy checks on a box that is a member of a larger struct.
struct Details {
  std::optional<std::string> text;
  std::map<std::string, std::string> values;
  bool flag = false;
  friend bool operator==(const Details&, const Details&) = default;
};

Boxed<Details> boxed_with(std::string text) {
  Boxed<Details> box;
  box.edit().text = std::move(text);
  return box;
}

TEST(Boxed, EmptyBoxReadsAsDefaultWithoutMakingOne) {
  const Boxed<Details> box;
  EXPECT_EQ(box.get(), Details{});
  // Asked after get(), so a read that made a value would be caught here.
  EXPECT_FALSE(box.allocated());
  // Every empty box shares the one default value.
  EXPECT_EQ(&box.get(), &Boxed<Details>{}.get());
}

TEST(Boxed, EditMakesTheValueOnceAndKeepsIt) {
  Boxed<Details> box;
  box.edit().text = "a";
  ASSERT_TRUE(box.allocated());
  // Taken before the second edit(), so that a value replaced by that call shows as a different
  // address.
  const Details* made = &box.get();
  box.edit().values["k"] = "v";
  EXPECT_EQ(&box.get(), made);
  EXPECT_EQ(box.get(), (Details{"a", {{"k", "v"}}, false}));
  // The shared default is not what was changed.
  EXPECT_EQ(Boxed<Details>{}.get(), Details{});
}

TEST(Boxed, EqualityComparesContentsWithEmptyAsDefault) {
  Boxed<Details> edited_to_default;
  // With nothing written, this box holds a default value of its own: allocated, yet equal to an
  // empty box.
  edited_to_default.edit();
  struct Case {
    const char* name;
    Boxed<Details> left;
    Boxed<Details> right;
    bool equal;
  };
  const Case cases[] = {
      {"both empty", {}, {}, true},
      {"empty and default", {}, edited_to_default, true},
      {"default and empty", edited_to_default, {}, true},
      {"empty and filled", {}, boxed_with("x"), false},
      {"filled and empty", boxed_with("x"), {}, false},
      {"same contents", boxed_with("x"), boxed_with("x"), true},
      {"other contents", boxed_with("x"), boxed_with("y"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.left == c.right, c.equal) << c.name;
    // The reverse order is tried too, so the answer cannot depend on which side is empty.
    EXPECT_EQ(c.right == c.left, c.equal) << c.name;
  }
}

TEST(Boxed, CopiesAreDeep) {
  Boxed<Details> original = boxed_with("a");
  Boxed<Details> copy = original;
  copy.edit().text = "b";
  EXPECT_EQ(original.get().text, "a");
  EXPECT_EQ(copy.get().text, "b");

  // The target already holds "c", so the assignment has to replace a value and not just fill an
  // empty box.
  Boxed<Details> assigned = boxed_with("c");
  assigned = original;
  EXPECT_EQ(assigned, original);
  EXPECT_NE(&assigned.get(), &original.get());
  assigned.edit().text = "d";
  EXPECT_EQ(original.get().text, "a");

  Boxed<Details> emptied = boxed_with("e");
  emptied = Boxed<Details>{};
  EXPECT_FALSE(emptied.allocated());
  EXPECT_EQ(emptied.get(), Details{});

  const Boxed<Details> empty;
  const Boxed<Details> empty_copy = empty;
  EXPECT_FALSE(empty_copy.allocated());

  // The reference makes a self-assignment; "d" would be lost if the old value were dropped before
  // it was copied.
  Boxed<Details>& self = assigned;
  assigned = self;
  EXPECT_EQ(assigned.get().text, "d");
}

TEST(Boxed, MovesTakeTheValueAndLeaveAnEmptyBox) {
  Boxed<Details> source = boxed_with("a");
  const Details* held = &source.get();
  Boxed<Details> moved = std::move(source);
  EXPECT_EQ(&moved.get(), held);
  EXPECT_EQ(moved.get().text, "a");
  EXPECT_FALSE(source.allocated());  // NOLINT(bugprone-use-after-move): a moved-from box is empty
  EXPECT_EQ(source.get(), Details{});

  Boxed<Details> target = boxed_with("b");
  target = std::move(moved);
  EXPECT_EQ(&target.get(), held);
  // A std::vector that grows moves its elements only if the move cannot throw or no copy is
  // possible; otherwise each box would be copied deeply.
  static_assert(std::is_nothrow_move_constructible_v<Boxed<Details>>);
  static_assert(std::is_nothrow_move_assignable_v<Boxed<Details>>);
}

TEST(Boxed, AssignKeepsAnEmptyBoxEmptyForTheDefault) {
  Boxed<Details> box;
  box.assign(Details{});
  EXPECT_FALSE(box.allocated());
  box.assign(Details{"a", {}, false});
  EXPECT_EQ(box.get().text, "a");
  // Once the box has held "a", only its contents are checked, not whether it is still allocated.
  box.assign(Details{});
  EXPECT_EQ(box.get(), Details{});
}

TEST(Boxed, ExtrasWithEmptyOrDefaultCitingDetailsAreEqual) {
  ExchangeExtras plain;
  ExchangeExtras touched;
  touched.citing.edit();
  EXPECT_EQ(plain, touched);
  touched.citing.edit().include_web = true;
  EXPECT_NE(plain, touched);
  ExchangeExtras copy = touched;
  EXPECT_EQ(copy, touched);
  EXPECT_TRUE(copy.citing.get().include_web);
}

}  // namespace
}  // namespace qvl::gedcom
