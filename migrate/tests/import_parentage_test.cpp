// Parentage in the GEDCOM import: a child listed twice for one family, and
// the review of the whole tree's links for ancestor cycles, with the exact
// report lines.
#include <gtest/gtest.h>

#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/testing/expected.hpp"

#include "import_fixture.hpp"

namespace qvl::migrate {
namespace {

// Ann and Bo are each other's parent (a cycle), Self is his own parent (and
// the lone parent of a second family, which stays apart), Cy is listed twice with other natures
// the second time and Bo twice with the same ones.
const char* const cycle_gedcom =
    "0 HEAD\n"
    "0 @A@ INDI\n1 NAME Ann /Berg/\n1 FAMS @F1@\n1 FAMC @F2@\n"
    "0 @B@ INDI\n1 NAME Bo /Berg/\n1 FAMS @F2@\n1 FAMC @F1@\n2 PEDI adopted\n"
    "0 @S@ INDI\n1 NAME Self /Own/\n"
    "0 @C@ INDI\n1 NAME Cy /Berg/\n"
    "0 @F1@ FAM\n1 HUSB @A@\n1 CHIL @B@\n1 CHIL @C@\n1 CHIL @C@\n2 _FREL Adopted\n1 CHIL @B@\n"
    "0 @F2@ FAM\n1 HUSB @B@\n1 CHIL @A@\n"
    "0 @F3@ FAM\n1 HUSB @S@\n1 CHIL @S@\n"
    "0 @F4@ FAM\n1 HUSB @S@\n"
    "0 TRLR\n";

using testing::import_text;

TEST(ImportParentage, DuplicatesAndCyclesAreReportedAndKept) {
  auto doc = store::open_connection(":memory:");
  QVL_ASSERT_OK(doc);
  auto stats = import_text(*doc, cycle_gedcom);
  ASSERT_TRUE(stats.has_value()) << stats.error();
  const std::vector<std::string> expected = {
      "Cy Berg, child of Ann Berg (@C@ in @F1@): duplicate attachment; kept the first link (parent type birth); the "
      "duplicate's _FREL/_MREL (parent type adopted / birth) was not applied; it is kept in the tree's import "
      "metadata",
      "Bo Berg, child of Ann Berg (@B@ in @F1@): duplicate attachment; kept the first link (parent type adopted); "
      "the duplicate's PEDI adopted (parent type adopted) matched it, so nothing was lost",
      "Ann Berg, child of Bo Berg (@A@ in @F2@): ancestor cycle detected; source link retained for review",
      "Self Own, child of Self Own (@S@ in @F3@): ancestor cycle detected; source link retained for review",
  };
  EXPECT_EQ(stats->errors, expected);
  // Every link stays; only the differing duplicate is kept aside.
  EXPECT_EQ(store::query_count(*doc, "SELECT COUNT(*) FROM child_link").value(), 4);
  auto kept = store::query_optional_text(
      *doc, "SELECT value FROM setting WHERE name LIKE 'gedcom:duplicate-parentage:%:F1:C'", {});
  ASSERT_TRUE(kept.has_value() && kept->has_value());
  EXPECT_EQ(**kept, "{\"child_xref\":\"C\",\"family_xref\":\"F1\",\"nature\":\"adopted / birth\",\"pedi\":null}");

  // A second import reviews the first one's links too; the file does not name them.
  auto again = import_text(*doc, cycle_gedcom);
  ASSERT_TRUE(again.has_value()) << again.error();
  std::vector<std::string> cycles;
  for (const auto& line : again->errors)
    if (line.ends_with("ancestor cycle detected; source link retained for review")) cycles.push_back(line);
  ASSERT_EQ(cycles.size(), 4u);
  EXPECT_EQ(cycles[0],
            "Ann Berg, child of Bo Berg (unknown INDI in ): ancestor cycle detected; source link retained "
            "for review");
  EXPECT_EQ(cycles[1],
            "Self Own, child of Self Own (unknown INDI in ): ancestor cycle detected; source link "
            "retained for review");
  EXPECT_EQ(cycles[2], expected[2]);
}

}  // namespace
}  // namespace qvl::migrate
