// The 7.0 forms of what a 5.5.1 file holds in forms 7.0 does not have:
// each case imports a few 5.5.1 lines and checks the lines a 7.0 export
// writes for them, that the export follows the standard's structure rules,
// and that a 5.5.1 export still writes the lines as they were read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qvl/migrate/gedcom_export.hpp"

#include "export_fixture.hpp"
#include "gedcom7_rules.hpp"

namespace qvl::migrate {
namespace {

using testing::G7Finding;
using testing::G7Rule;

struct FormCase {
  const char* records;                 // 5.5.1 records, imported
  std::vector<const char*> written;    // runs of lines the 7.0 export holds
  std::vector<const char*> not_found;  // lines it does not hold
  const char* kept551;                 // a run of lines the 5.5.1 export keeps as read
};

std::string export_text(const std::string& records, bool gedcom7, std::vector<std::string>* warnings = nullptr) {
  ExportPreview preview = testing::preview_of_records(records, gedcom7);
  if (warnings) *warnings = preview.writer_warnings;
  return preview.text;
}

std::string structure_findings(const std::string& text) {
  std::string out;
  for (const G7Finding& finding : testing::Gedcom7Rules::standard().check(text))
    if (finding.rule != G7Rule::date) out += finding.where + ": " + finding.message + "\n";
  return out;
}

TEST(Gedcom7Forms, FiveFiveOneFormsAreWrittenAsTheStandardHasThem) {
  const FormCase cases[] = {
      // Record numbers of other programs as external identifiers.
      {"0 @I1@ INDI\n1 NAME A /B/\n1 RIN 12\n1 AFN 9ZX-1\n1 RFN xyz:123abc\n",
       {"1 EXID 12\n2 TYPE https://gedcom.io/terms/v7/RIN\n", "1 EXID 9ZX-1\n2 TYPE https://gedcom.io/terms/v7/AFN\n",
        "1 EXID xyz\n2 TYPE https://gedcom.io/terms/v7/RFN#123abc\n"},
       {"1 RIN", "1 AFN", "1 RFN"},
       "1 RIN 12\n"},
      {"0 @F1@ FAM\n1 HUSB @I1@\n1 RIN 7\n1 MARR\n2 RIN 8\n0 @I1@ INDI\n1 NAME A /B/\n1 FAMS @F1@\n",
       {"1 EXID 7\n2 TYPE https://gedcom.io/terms/v7/RIN\n", "2 _RIN 8\n",
        "2 TAG _RIN https://gedcom.io/terms/v5.5.1/RIN\n"},
       {"2 RIN"},
       "2 RIN 8\n"},
      // An event with nothing said about it happened: "Y".
      {"0 @F1@ FAM\n1 HUSB @I1@\n1 MARR\n0 @I1@ INDI\n1 NAME A /B/\n1 FAMS @F1@\n1 DEAT\n",
       {"1 MARR Y\n", "1 DEAT Y\n"},
       {},
       "1 MARR\n"},
      // Names: an alias text, a tab, a lone slash, name types.
      {"0 @I1@ INDI\n1 NAME John /Smith/\n1 ALIA Jack /Smith/\n",
       {"1 NAME Jack /Smith/\n2 TYPE AKA\n"},
       {"1 ALIA"},
       "1 ALIA Jack /Smith/\n"},
      {"0 @I1@ INDI\n1 NAME John\t/Smith\n", {"1 NAME John /Smith/\n"}, {}, nullptr},
      {"0 @I1@ INDI\n1 NAME John /Smith/\n2 TYPE aka\n1 NAME Jo /Smith/\n2 TYPE stage name\n",
       {"2 TYPE AKA\n", "2 TYPE OTHER\n3 PHRASE stage name\n"},
       {},
       "2 TYPE aka\n"},
      // An association's relation as its role.
      {"0 @I1@ INDI\n1 NAME A /B/\n1 ASSO @I2@\n2 RELA Godfather\n0 @I2@ INDI\n1 NAME C /D/\n1 ASSO @I1@\n2 RELA "
       "friend\n",
       {"1 ASSO @I2@\n2 ROLE OTHER\n3 PHRASE Godfather\n", "1 ASSO @I1@\n2 ROLE FRIEND\n"},
       {"RELA"},
       "2 RELA Godfather\n"},
      // Ages in words and in 5.5.1's spelling.
      {"0 @I1@ INDI\n1 NAME A /B/\n1 DEAT\n2 AGE CHILD\n1 BURI\n2 AGE >42y 6m\n1 CENS\n2 AGE 3 months\n",
       {"2 AGE < 8y\n3 PHRASE CHILD\n", "2 AGE > 42y 6m\n", "2 AGE\n3 PHRASE 3 months\n"},
       {},
       "2 AGE CHILD\n"},
      // A sealing to parents without the family: to an unknown one.
      {"0 @I1@ INDI\n1 NAME A /B/\n1 SLGC\n2 DATE 1 JAN 1900\n2 TEMP SLAKE\n", {"2 FAMC @VOID@\n"}, {}, "1 SLGC\n"},
      // Kinds of media in capitals, or OTHER with the word as its phrase.
      {"0 @S1@ SOUR\n1 TITL Book\n1 REPO @R1@\n2 CALN 12\n3 MEDI film\n1 REPO\n2 CALN 13\n3 MEDI Microfilm\n0 "
       "@R1@ REPO\n1 NAME Archive\n",
       {"3 MEDI FILM\n", "1 REPO @VOID@\n2 CALN 13\n3 MEDI OTHER\n4 PHRASE Microfilm\n"},
       {},
       "3 MEDI Microfilm\n"},
      // Lines under structures that have no place for them.
      {"0 @I1@ INDI\n1 NAME A /B/\n2 TITL Sir\n2 ALIA Al\n1 BIRT\n2 PLAC Rome\n3 SOUR @S1@\n2 QUAY 2\n2 FILE "
       "a.jpg\n1 HIST a story\n0 @S1@ SOUR\n1 TITL Book\n",
       {"2 _TITL Sir\n", "2 _ALIA Al\n", "3 _SOUR @S1@\n", "2 _QUAY 2\n", "2 _FILE a.jpg\n", "1 _HIST a story\n"},
       {},
       "3 SOUR @S1@\n"},
      // A citation's text in its DATA.
      {"0 @I1@ INDI\n1 NAME A /B/\n1 SOUR @S1@\n2 TEXT quoted\n0 @S1@ SOUR\n1 TITL Book\n",
       {"2 DATA\n3 TEXT quoted\n"},
       {},
       nullptr},
      // Windows and absolute paths as file URLs; file-type words as media types.
      {"0 @I1@ INDI\n1 NAME A /B/\n1 OBJE\n2 FILE C:\\My Pictures\\a.gif\n3 FORM gif\n1 OBJE\n2 FILE "
       "/srv/pics/b c.JPG\n3 FORM JPG\n1 OBJE\n2 FILE http://example.com/page\n3 FORM URL\n",
       {"1 FILE file:///C:/My%20Pictures/a.gif\n2 FORM image/gif\n",
        "1 FILE file:///srv/pics/b%20c.JPG\n2 FORM image/jpeg\n", "1 FILE http://example.com/page\n2 FORM text/html\n"},
       {"application/octet-stream"},
       "1 FILE C:\\My Pictures\\a.gif\n"},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.records);
    const std::string text = export_text(c.records, true);
    for (const char* run : c.written) EXPECT_NE(text.find(run), std::string::npos) << run << "\n" << text;
    for (const char* line : c.not_found) EXPECT_EQ(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(structure_findings(text), "") << text;
    if (c.kept551) {
      const std::string text551 = export_text(c.records, false);
      EXPECT_NE(text551.find(c.kept551), std::string::npos) << text551;
    }
  }
}

// An ordinance said with "Y" and nothing else has no 7.0 form: it is left
// out, and the summary says so.
TEST(Gedcom7Forms, WhatHasNoFormIsLeftOutAndSaid) {
  std::vector<std::string> warnings;
  const std::string text = export_text(
      "0 @I1@ INDI\n1 NAME A /B/\n1 CONL Y\n1 OBJE\n2 FILE mailto:someone@example.com\n3 FORM URL\n", true, &warnings);
  EXPECT_EQ(text.find("CONL"), std::string::npos) << text;
  EXPECT_EQ(text.find("mailto:"), std::string::npos) << text;
  EXPECT_EQ(structure_findings(text), "") << text;
  EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                      "GEDCOM 7.0: 2 lines that 7.0 has no form for were left out of the file: INDI.CONL (1), "
                      "OBJE.FILE (1)."),
            warnings.end())
      << (warnings.empty() ? "" : warnings.front());
}

}  // namespace
}  // namespace qvl::migrate
