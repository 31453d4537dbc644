// Lines another program reads as they were meant: an export says what the
// tree holds in the standard's words, without lines of this program that
// only repeat what the file already says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvl/migrate/gedcom_export.hpp"

#include "export_fixture.hpp"
#include "gedcom7_rules.hpp"

namespace qvl::migrate {
namespace {

struct LineCase {
  const char* what;
  const char* records;                 // 5.5.1 records, imported
  std::vector<const char*> written;    // runs of lines both exports hold
  std::vector<const char*> not_found;  // lines neither export holds
};

std::string exported_text(const std::string& records, bool gedcom7) {
  return testing::preview_of_records(records, gedcom7).text;
}

TEST(ExportLinesForOtherPrograms, SayWhatTheTreeHoldsInTheStandardsWords) {
  const LineCase cases[] = {
      {"families in the order of their records need no spouse order",
       "0 @I1@ INDI\n1 NAME A /B/\n1 FAMS @F1@\n1 FAMS @F2@\n0 @I2@ INDI\n1 NAME C /D/\n1 FAMS @F1@\n0 @I3@ INDI\n1 "
       "NAME E /F/\n1 FAMS @F2@\n0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I3@\n",
       {"1 FAMS @F1@\n1 FAMS @F2@\n"},
       {"_QVL_SPOUSE_ORDER"}},
      {"an order the family records do not give is written",
       "0 @I1@ INDI\n1 NAME A /B/\n1 FAMS @F2@\n2 _QVL_SPOUSE_ORDER 1\n1 FAMS @F1@\n2 _QVL_SPOUSE_ORDER 2\n0 @I2@ "
       "INDI\n1 NAME C /D/\n1 FAMS @F1@\n0 @I3@ INDI\n1 NAME E /F/\n1 FAMS @F2@\n0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE "
       "@I2@\n0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I3@\n",
       {"1 FAMS @F2@\n2 _QVL_SPOUSE_ORDER 1\n1 FAMS @F1@\n2 _QVL_SPOUSE_ORDER 2\n"},
       {}},
      {"an arrival as the event it came as",
       "0 @I1@ INDI\n1 NAME A /B/\n1 EVEN\n2 TYPE Arrival\n2 DATE 1900\n1 EVEN\n2 TYPE Departure\n2 DATE 1899\n",
       {"1 EVEN\n2 TYPE Arrival\n2 DATE 1900\n", "1 EVEN\n2 TYPE Departure\n2 DATE 1899\n"},
       {"ARVL", "DPRT"}},
      {"a tag no standard has as the generic event or fact",
       "0 @I1@ INDI\n1 NAME A /B/\n1 MILI\n2 DATE 1916\n1 FACT 9ABC-DEF\n2 TYPE FamilySearch ID\n",
       {"1 EVEN\n2 TYPE Military Service\n2 DATE 1916\n", "1 FACT 9ABC-DEF\n2 TYPE FamilySearch ID\n"},
       {"1 MILI", "FSID"}},
      {"the note of an inline media link as the object's note",
       "0 @I1@ INDI\n1 NAME A /B/\n1 OBJE\n2 FILE a.jpg\n2 FORM jpg\n2 NOTE Taken in 1900\n",
       {"1 NOTE Taken in 1900\n"},
       {"_QVL_DESCRIPTION"}},
      {"unreliable evidence stays said",
       "0 @I1@ INDI\n1 NAME A /B/\n1 BIRT\n2 DATE 1900\n2 SOUR @S1@\n3 PAGE 4\n3 QUAY 0\n0 @S1@ SOUR\n1 TITL "
       "Book\n",
       {"2 SOUR @S1@\n3 PAGE 4\n3 QUAY 0\n"},
       {}},

      {"given names listed with commas as read",
       "0 @I1@ INDI\n1 NAME Louis XIV /de France/\n2 GIVN Louis, XIV\n2 SURN de France\n",
       {"1 NAME Louis XIV /de France/\n2 GIVN Louis, XIV\n"},
       {}},
  };
  for (const LineCase& c : cases) {
    for (bool gedcom7 : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (gedcom7 ? " (7.0)" : " (5.5.1)"));
      const std::string text = exported_text(c.records, gedcom7);
      for (const char* run : c.written) EXPECT_NE(text.find(run), std::string::npos) << run << "\n" << text;
      for (const char* line : c.not_found) EXPECT_EQ(text.find(line), std::string::npos) << line << "\n" << text;
      if (!gedcom7) continue;
      for (const testing::G7Finding& finding : testing::Gedcom7Rules::standard().check(text))
        if (finding.rule != testing::G7Rule::date) ADD_FAILURE() << finding.where << ": " << finding.message;
    }
  }
}

// Two links to one picture keep their own titles where the version has a
// place for a link's title: 7.0's OBJE.TITL; a 5.5.1 link to a media record
// has none and says nothing of it.
TEST(ExportLinesForOtherPrograms, TwoLinksToOnePictureKeepTheirOwnTitles) {
  const std::string records =
      "0 @I1@ INDI\n1 NAME A /B/\n1 OBJE\n2 FILE p.jpg\n2 FORM jpg\n2 TITL Portrait of A\n0 @I2@ INDI\n1 NAME C "
      "/D/\n1 OBJE\n2 FILE p.jpg\n2 FORM jpg\n2 TITL Portrait of C\n";
  const std::string text70 = exported_text(records, true);
  EXPECT_NE(text70.find("2 TITL Portrait of A\n"), std::string::npos) << text70;
  EXPECT_NE(text70.find("1 OBJE @M1@\n2 TITL Portrait of C\n"), std::string::npos) << text70;
  const std::string text551 = exported_text(records, false);
  EXPECT_NE(text551.find("2 TITL Portrait of A\n"), std::string::npos) << text551;
  EXPECT_EQ(text551.find("Portrait of C"), std::string::npos) << text551;
}

}  // namespace
}  // namespace qvl::migrate
