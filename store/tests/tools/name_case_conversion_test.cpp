// Surname case conversion over a small tree: the exact preview rows, the
// apply with refreshed summaries as one undoable step, and nothing to do
// the second time.
#include "qvl/store/tools/name_case_conversion.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "history/history_fixture.hpp"

namespace qvl::store::tools {
namespace {

using core::NameCase;
using store::test_support::dump_tree;
using store::test_support::exec;
using store::test_support::expect_undo_redo;
using store::test_support::name_of;
using store::test_support::newest_step;
using store::test_support::ok;

// Builds the tree anew for each test with four surnames, three of which change in upper case and
// all four in title case.
class NameCaseConversionTest : public store::test_support::PersonTree {
 protected:
  NameCaseConversionTest() {
    oneil_ = person("Sean", "o'neil-SMITH");
    cruz_ = person("Ana", "dE lA cRUZ");
    // One person with two names that both change.
    PersonInput input;
    input.names = {name_of("Hans", "stra\u00DFe"), name_of("Hans", "VOGEL", false)};
    strasse_ = ok(insert_person(doc(), input));
    // The person was inserted directly, so the summary is refreshed here; the previews show its
    // display name.
    ok(refresh_person_summary(doc(), strasse_));
    // Names without a surname are never listed.
    person("Nobody");
    exec(doc(),
         "INSERT INTO person_name(person_id, given, surname) VALUES (" + std::to_string(strasse_) + ", 'x', '')");
  }
  // Finds a name by its exact stored surname, so it has to be called before a conversion rewrites
  // that surname.
  std::int64_t name_id(const std::string& surname) {
    return ok(query_integer(doc(), "SELECT id FROM person_name WHERE surname=?1", {surname}));
  }
  std::int64_t oneil_ = 0;
  std::int64_t cruz_ = 0;
  std::int64_t strasse_ = 0;
};

TEST_F(NameCaseConversionTest, PreviewListsOnlySurnamesThatChange) {
  // The rows follow the surname without regard to case; in plain byte order "VOGEL" would come
  // first. Both names of one person carry the same display name, "Hans straße", and title case
  // starts a new capital after an apostrophe or hyphen.
  const std::vector<NameCasePreview> title = {
      {name_id("dE lA cRUZ"), cruz_, "Ana dE lA cRUZ", "dE lA cRUZ", "De La Cruz"},
      {name_id("o'neil-SMITH"), oneil_, "Sean o'neil-SMITH", "o'neil-SMITH", "O'Neil-Smith"},
      {name_id("stra\u00DFe"), strasse_, "Hans stra\u00DFe", "stra\u00DFe", "Stra\u00DFe"},
      {name_id("VOGEL"), strasse_, "Hans stra\u00DFe", "VOGEL", "Vogel"},
  };
  EXPECT_EQ(ok(surname_rows(doc(), NameCase::Title)), title);
  const auto upper = ok(surname_rows(doc(), NameCase::Upper));
  ASSERT_EQ(upper.size(), 3u);  // VOGEL is upper case already
  // Upper case can lengthen a surname: "ß" becomes "SS", so six letters turn into seven.
  EXPECT_EQ(upper[2].after, "STRASSE");
  EXPECT_EQ(name_case_label(NameCase::Upper), "Convert surnames to upper case");
  EXPECT_EQ(name_case_label(NameCase::Title), "Convert surnames to title case");
  EXPECT_EQ(name_case_label(NameCase::Lower), "Convert surnames to lower case");
}

TEST_F(NameCaseConversionTest, ApplyConvertsAndRefreshesAsOneUndoableStep) {
  const std::string before = dump_tree(doc());
  // The result counts converted names, not persons: "VOGEL" is upper case already and is left out,
  // which makes 3.
  EXPECT_EQ(ok(apply_name_case(doc(), NameCase::Upper)), 3u);
  EXPECT_EQ(newest_step(doc()), "workspace|Convert surnames to upper case");
  // The display names are stored in the person rows, so they show the new surnames only if the
  // apply refreshed them as well.
  EXPECT_EQ(scalar("SELECT group_concat(display_name, ';') FROM (SELECT display_name FROM person ORDER BY id)"),
            "Sean O'NEIL-SMITH;Ana DE LA CRUZ;Hans STRASSE;Nobody");
  const std::string after = dump_tree(doc());

  // Converting again lists nothing and records no step.
  const std::string steps = scalar("SELECT COUNT(*) FROM op_history");
  EXPECT_TRUE(ok(surname_rows(doc(), NameCase::Upper)).empty());
  EXPECT_EQ(ok(apply_name_case(doc(), NameCase::Upper)), 0u);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM op_history"), steps);

  expect_undo_redo(doc(), before, after);
}

}  // namespace
}  // namespace qvl::store::tools
