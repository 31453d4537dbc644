// The same tree gives the same file: every public sample file, imported,
// gives the same text at each export, and that text imported and exported
// again gives it once more, in both versions. (That every DATE of a 7.0
// export is of the 7.0 grammar is the validity test's.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "qvl/core/date_entry.hpp"
#include "qvl/migrate/gedcom_export.hpp"
#include "qvl/migrate/gedcom_import.hpp"

#include "gedcom7_rules.hpp"
#include "import_fixture.hpp"
#include "tree_fixture.hpp"
#include "sample_files.hpp"

namespace qvl::migrate {
namespace {

namespace fs = std::filesystem;

// The first line that differs, for a readable failure.
std::string first_difference(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  std::size_t start = a.rfind('\n', at == 0 ? 0 : at - 1);
  start = start == std::string::npos ? 0 : start + 1;
  auto line = [&](const std::string& s) { return s.substr(start, s.find('\n', start) - start); };
  return "first difference at byte " + std::to_string(at) + ":\n  " + line(a) + "\n  " + line(b);
}

// Whether the file names a person's other name as an ALIA text, which 7.0
// writes as a NAME and a reader then files with the person's names.
bool has_name_text_alias(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("1 ALIA ", 0) == 0 && line.find('@') == std::string::npos) return true;
  }
  return false;
}

struct Exported {
  std::string text;
  bool left_out = false;  // the writer left lines out that the version has no form for
};

Exported exported(store::TreeDocument& doc, bool gedcom7) {
  ExportOptions options;
  options.gedcom7 = gedcom7;
  auto preview = preview_gedcom_export(doc, options);
  EXPECT_TRUE(preview.has_value()) << preview.error();
  if (!preview) return {};
  const bool left_out =
      std::any_of(preview->writer_warnings.begin(), preview->writer_warnings.end(), [](const std::string& w) {
        return w.find("were left out") != std::string::npos || w.find("was left out") != std::string::npos;
      });
  return {std::move(preview->text), left_out};
}

std::string exported_text(store::TreeDocument& doc, bool gedcom7) { return exported(doc, gedcom7).text; }

TEST(GedcomRoundTrip, TheSameTreeGivesTheSameFile) {
  fs::path folder = fs::temp_directory_path() / ("qvl-same-file-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const auto& file : testing::sample_gedcom_files()) {
    fs::path copy = folder / file.filename();
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    store::TreeDocument first = testing::memory_tree();
    auto imported = import_gedcom_file(first, copy.string());
    ASSERT_TRUE(imported.has_value()) << file << ": " << imported.error();
    for (bool gedcom7 : {true, false}) {
      SCOPED_TRACE(file.filename().string() + (gedcom7 ? " 7.0" : " 5.5.1"));
      const Exported first_export = exported(first, gedcom7);
      const std::string& once = first_export.text;
      const std::string twice = exported_text(first, gedcom7);
      EXPECT_TRUE(once == twice) << first_difference(once, twice);
      store::TreeDocument second = testing::memory_tree();
      auto again = testing::import_text(second, once, folder.string());
      ASSERT_TRUE(again.has_value()) << again.error();
      std::string round = exported_text(second, gedcom7);
      if (first_export.left_out || (gedcom7 && has_name_text_alias(copy))) {
        // What 7.0 has no form for left with the first file (and the records
        // after it were numbered anew on reading), or a 5.5.1 alias came
        // back as a name of the person's own: from here on the file is what
        // the tree holds.
        store::TreeDocument third = testing::memory_tree();
        auto third_import = testing::import_text(third, round, folder.string());
        ASSERT_TRUE(third_import.has_value()) << third_import.error();
        const std::string settled = round;
        round = exported_text(third, gedcom7);
        EXPECT_TRUE(settled == round) << "exported a third time, " << first_difference(settled, round);
      } else {
        EXPECT_TRUE(once == round) << "exported again, " << first_difference(once, round);
      }
    }
  }
  fs::remove_all(folder);
}

// A small file with what other programs' files hold and the samples do not:
// a family without persons before the others, media records pointed at out
// of their order and one pointed at by nobody, notes ending in a space, and
// note records with citations pointed at from several places.
TEST(GedcomRoundTrip, ASecondRoundTripGivesTheSameFile) {
  const std::string original =
      "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n"
      "0 @I1@ INDI\n1 NAME John /Smith/\n1 FAMS @F2@\n1 NOTE @N1@\n1 NOTE Ends in a space \n1 NOTE @N2@\n"
      "1 BIRT\n2 DATE 1850\n2 NOTE @N2@\n"
      "0 @I2@ INDI\n1 NAME Mary /Jones/\n1 FAMS @F2@\n1 OBJE @M2@\n1 OBJE @M1@\n1 NOTE @N2@\n"
      "0 @F1@ FAM\n"
      "0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 OBJE @M3@\n1 OBJE @M1@\n"
      "0 @N1@ NOTE A shared note \n1 SOUR @S1@\n2 PAGE 12\n"
      "0 @N2@ NOTE A note of three \n1 CONT with a second line \n1 SOUR @S1@\n2 PAGE 13\n"
      "0 @M3@ OBJE\n1 FILE c.jpg\n2 FORM jpg\n"
      "0 @M4@ OBJE\n1 FILE d.jpg\n2 FORM jpg\n"
      "0 @S1@ SOUR\n1 TITL Census\n"
      "0 @M1@ OBJE\n1 FILE a.jpg\n2 FORM jpg\n"
      "0 @M2@ OBJE\n1 FILE b.jpg\n2 FORM jpg\n"
      "0 TRLR\n";
  for (bool gedcom7 : {true, false}) {
    SCOPED_TRACE(gedcom7 ? "7.0" : "5.5.1");
    store::TreeDocument first = testing::memory_tree();
    ASSERT_TRUE(testing::import_text(first, original).has_value());
    const std::string once = exported_text(first, gedcom7);
    store::TreeDocument second = testing::memory_tree();
    ASSERT_TRUE(testing::import_text(second, once).has_value());
    const std::string round = exported_text(second, gedcom7);
    EXPECT_EQ(once, round);
  }
}

// A note record's citations have no row of their own: the record is kept
// whole, so each note that came from it points at it again on export.
TEST(GedcomRoundTrip, ACitationOfASharedNoteIsWrittenBack) {
  const std::string original =
      "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n"
      "0 @I1@ INDI\n1 NAME John /Smith/\n1 NOTE @N1@\n1 BIRT\n2 DATE 1850\n2 NOTE @N2@\n"
      "0 @I2@ INDI\n1 NAME Mary /Jones/\n1 NOTE @N1@\n"
      "0 @N1@ NOTE A shared note\n1 SOUR @S1@\n2 PAGE 12\n"
      "0 @N2@ NOTE Another note\n1 CONT on two lines\n1 SOUR @S1@\n2 PAGE 13\n"
      "0 @S1@ SOUR\n1 TITL Census\n"
      "0 TRLR\n";
  for (bool gedcom7 : {true, false}) {
    SCOPED_TRACE(gedcom7 ? "7.0" : "5.5.1");
    const std::string note_tag = gedcom7 ? "SNOTE" : "NOTE";
    store::TreeDocument first = testing::memory_tree();
    ASSERT_TRUE(testing::import_text(first, original).has_value());
    const std::string once = exported_text(first, gedcom7);
    for (const auto& [text, page] : {std::pair{"A shared note", "12"}, std::pair{"Another note", "13"}}) {
      const std::string record_line = " " + note_tag + " " + text + "\n";
      const std::size_t record = once.find(record_line);
      ASSERT_NE(record, std::string::npos) << once;
      const std::size_t at = once.rfind("0 @", record);
      const std::string xref = once.substr(at + 2, once.find(' ', at + 2) - at - 2);
      const std::size_t next_record = once.find("\n0 ", record);
      const std::string body = once.substr(record, next_record - record);
      EXPECT_NE(body.find("\n1 SOUR @S1@\n2 PAGE " + std::string(page)), std::string::npos) << body;
      EXPECT_EQ(once.find(" " + note_tag + " " + text + "\n", record + 1), std::string::npos)
          << "the note is also written inline:\n"
          << once;
      EXPECT_NE(once.find(" " + note_tag + " " + xref + "\n"), std::string::npos) << once;
    }
    store::TreeDocument second = testing::memory_tree();
    ASSERT_TRUE(testing::import_text(second, once).has_value());
    EXPECT_EQ(once, exported_text(second, gedcom7));
  }
}

// Dates of the Hebrew and French Republican calendars, in each version's
// own form: stored as the file wrote them, taken back by a date field as
// they are, and written back the same, a 7.0 file by the standard's rules.
TEST(GedcomRoundTrip, DatesOfOtherCalendarsComeBackAsWritten) {
  const std::vector<std::string> dates551 = {
      "@#DHEBREW@ 1 TSH 5780",     "ABT @#DHEBREW@ ELL 5779", "BET @#DHEBREW@ 1 TSH 5780 AND @#DHEBREW@ 29 ELL 5780",
      "@#DFRENCH R@ 18 BRUM 8",    "@#DFRENCH R@ 12",         "FROM @#DFRENCH R@ 1 VEND 1 TO @#DFRENCH R@ 5 COMP 1",
      "BEF @#DFRENCH R@ 1 VEND 12"};
  const std::vector<std::string> dates7 = {
      "HEBREW 1 TSH 5780",     "ABT HEBREW ELL 5779", "BET HEBREW 1 TSH 5780 AND HEBREW 29 ELL 5780",
      "FRENCH_R 18 BRUM 8",    "FRENCH_R 12",         "FROM FRENCH_R 1 VEND 1 TO FRENCH_R 5 COMP 1",
      "BEF FRENCH_R 1 VEND 12"};
  for (bool gedcom7 : {true, false}) {
    SCOPED_TRACE(gedcom7 ? "7.0" : "5.5.1");
    const std::vector<std::string>& dates = gedcom7 ? dates7 : dates551;
    std::string original = gedcom7 ? "0 HEAD\n1 GEDC\n2 VERS 7.0\n"
                                   : "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n";
    original += "0 @I1@ INDI\n1 NAME John /Smith/\n";
    std::string date_lines;
    for (const std::string& date : dates) date_lines += "1 EVEN\n2 TYPE Event\n2 DATE " + date + "\n";
    original += date_lines + "0 TRLR\n";

    store::TreeDocument first = testing::memory_tree();
    ASSERT_TRUE(testing::import_text(first, original).has_value());
    for (const std::string& date : dates) {
      SCOPED_TRACE(date);
      EXPECT_EQ(testing::count(first, "SELECT COUNT(*) FROM fact WHERE date_text='" + date + "'"), 1);
      const auto entered = core::normalize_date_input(date);
      ASSERT_TRUE(entered.has_value()) << entered.error();
      EXPECT_EQ(*entered, date);
    }
    const std::string once = exported_text(first, gedcom7);
    for (const std::string& date : dates) EXPECT_NE(once.find("\n2 DATE " + date + "\n"), std::string::npos) << once;
    if (gedcom7) {
      EXPECT_TRUE(testing::Gedcom7Rules::standard().check(once).empty()) << once;
    }
    store::TreeDocument second = testing::memory_tree();
    ASSERT_TRUE(testing::import_text(second, once).has_value());
    EXPECT_EQ(once, exported_text(second, gedcom7));
  }
}

}  // namespace
}  // namespace qvl::migrate
