/*
 * Drives the Hunspell spelling service from dictionary discovery to reported hits. Most cases
 * build a service over small fixture dictionaries plus two temporary folders, one for extra
 * dictionaries and one for learned words, and then go through the free functions that list
 * languages, find errors, suggest and learn. Dictionaries have to be on disk before the service is
 * built, and a second service over the same folders plays the part of a restart. Error ranges are
 * half-open and count UTF-16 units, although the text goes in as UTF-8. The last test runs the
 * whole scan against the system's English dictionary and is skipped where that is absent.
 */
#include "qvl/store/tools/hunspell_checker.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "db/tree_document_fixture.hpp"
#include "history/workspace_fixture.hpp"
#include "qvl/store/tools/spelling_scan.hpp"

namespace qvl::store::tools {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

const fs::path fixture_dictionaries = fs::path(QVL_SOURCE_DIR) / "store/tests/tools/dictionaries";

// A Latin-1 dictionary, as some system packages still ship them.
void write_latin1_dictionary(const fs::path& folder) {
  // The bytes must stay Latin-1: \xE9 alone is "é" under the SET line, and would be malformed as
  // UTF-8. The .dic file opens with its word count, 2.
  test_support::write_file((folder / "la_TN.aff").string(), "SET ISO8859-1\nTRY eacf\xE9\n");
  test_support::write_file((folder / "la_TN.dic").string(), "2\ncaf\xE9\nfarm\n");
}

class Hunspell : public ::testing::Test {
 protected:
  // Each call builds a new service over the same folders, so whatever an earlier one wrote to disk
  // is all that carries over. The "spelling" subfolder is not created here; the first learned word
  // has to bring it into being.
  HunspellService service(std::optional<std::string> locale = "xx-TEST") {
    return HunspellService({{fixture_dictionaries, extra_.path()}, words_.path() / "spelling", std::move(locale)});
  }
  TempDir extra_;
  TempDir words_;
};

TEST_F(Hunspell, FindsDictionaryPairsAndTheLocaleLanguage) {
  write_latin1_dictionary(extra_.path());
  // An .aff without its .dic is half a pair, so zz-NODIC must not show up among the languages.
  test_support::write_file(extra_.file("zz_NODIC.aff"), "SET UTF-8\n");
  auto checker = service();
  EXPECT_TRUE(checker.available());
  EXPECT_EQ(checker.supported_languages(), (std::vector<std::string>{"la-TN", "xx-TEST"}));
  EXPECT_TRUE(checker.is_supported("xx-TEST"));
  // File names use an underscore and tags a hyphen; the lookup takes the tag form only.
  EXPECT_FALSE(checker.is_supported("xx_TEST"));
  EXPECT_FALSE(checker.is_supported("zz-NODIC"));
  EXPECT_EQ(default_spell_language(checker), "xx-TEST");
  // Seen from the fixture folder this path leads to a real dictionary pair, so a null result shows
  // that a tag is not simply joined to the folder as a path.
  EXPECT_EQ(create_spell_checker(checker, "../dictionaries/xx_TEST"), nullptr);
  EXPECT_EQ(create_spell_checker(checker, ""), nullptr);

  // A dictionary folder that does not exist is no error: the service is merely unavailable and its
  // status holds no languages and no default.
  HunspellService none({{words_.path() / "missing"}, words_.path(), std::nullopt});
  EXPECT_FALSE(none.available());
  EXPECT_EQ(spelling_status(none), (SpellingStatus{false, {}, std::nullopt}));
}

TEST(HunspellLocale, LanguageTagOfALocaleName) {
  struct Case {
    std::string locale;
    std::optional<std::string> tag;
  };
  const Case cases[] = {
      {"en_US.UTF-8", "en-US"}, {"de_DE@euro", "de-DE"}, {"pt_BR.utf8@x", "pt-BR"}, {"nl", "nl"},
      {"C", std::nullopt},      {"POSIX", std::nullopt}, {"C.UTF-8", std::nullopt}, {"", std::nullopt},
  };
  // The encoding after "." and the modifier after "@" are cut off and "_" turns into "-":
  // "pt_BR.utf8@x" gives "pt-BR". The C and POSIX locales name no language, with or without an
  // encoding.
  for (const Case& c : cases) EXPECT_EQ(language_tag_of_locale(c.locale), c.tag) << c.locale;
}

TEST_F(Hunspell, ErrorsAreWordsCountedInUtf16Units) {
  auto checker = service();
  struct Case {
    std::string text;
    std::vector<ErrorRange> errors;
  };
  const Case cases[] = {
      {"See the will", {}},
      {"See teh will", {{4, 7}}},
      // é is one unit, the emoji two: "teh" at 8, "wil" at 12.
      {"Jos\xC3\xA9 \xF0\x9F\x98\x80 teh wil", {{8, 11}, {12, 15}}},
      {"Zo\xC3\xAB and Ann-Lee", {}},
      // Numbers and words with digits are not prose.
      {"born 1850 in 3rd farm 1850s", {}},
      {"\xE2\x80\x9C"
       "Famly\xE2\x80\x9D \xE2\x80\x94 the",
       {{1, 6}}},
  };
  // The end of a range is exclusive: "teh" in "See teh will" covers units 4 to 6 and is reported
  // as {4, 7}. In the last case the curly quote is three bytes but one unit, so "Famly" starts at
  // 1.
  for (const Case& c : cases) EXPECT_EQ(spelling_errors(checker, c.text, "xx-TEST"), c.errors) << c.text;
}

TEST_F(Hunspell, SuggestsAndLearnsWordsThatSurviveARestart) {
  {
    auto checker = service();
    const auto suggestions = spelling_suggestions(checker, "See teh will", 4, 7, "xx-TEST");
    EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), "the"), suggestions.end());
    // Without a language the service falls back on its locale, here xx-TEST, which is why the word
    // added next lands in xx-TEST.txt.
    EXPECT_EQ(spelling_errors(checker, "Quorvel farm", std::nullopt), (std::vector<ErrorRange>{{0, 7}}));
    ASSERT_TRUE(add_spelling_word(checker, "Quorvel", std::nullopt).has_value());
    ASSERT_TRUE(add_spelling_word(checker, "Quorvel", "xx-TEST").has_value());
    EXPECT_TRUE(spelling_errors(checker, "Quorvel farm", std::nullopt).empty());
  }
  // The word was added twice, once through the default language and once by tag, yet the list
  // holds a single line.
  EXPECT_EQ(test_support::read_file((words_.path() / "spelling" / "xx-TEST.txt").string()), "Quorvel\n");
  auto restarted = service();
  EXPECT_TRUE(spelling_errors(restarted, "Quorvel farm", "xx-TEST").empty());
}

// The learned words sit among the app-data files: only the user reads them,
// whatever the umask.
TEST_F(Hunspell, TheLearnedWordListIsPrivateUnderAnyUmask) {
  // With the mask cleared, the file gets exactly the mode the service asks for. The old mask is
  // put back before the first assertion, since a failing ASSERT returns at once and would leave
  // the whole test process with mask 0.
  const mode_t previous = ::umask(0);
  auto checker = service();
  const auto learned = add_spelling_word(checker, "Quorvel", "xx-TEST");
  ::umask(previous);
  ASSERT_TRUE(learned.has_value()) << learned.error();
  const fs::perms perms = fs::status(words_.path() / "spelling" / "xx-TEST.txt").permissions();
  EXPECT_EQ(perms & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Hunspell, LearningRefusesWhatAWordListCannotHold) {
  auto checker = service();
  // The list keeps one word per line, so a line break inside a word would read back as two
  // entries.
  EXPECT_EQ(add_spelling_word(checker, "two\nwords", "xx-TEST").error(), "Invalid argument (os error 22)");
  EXPECT_EQ(add_spelling_word(checker, "", "xx-TEST").error(), "Invalid argument (os error 22)");
  EXPECT_EQ(add_spelling_word(checker, "Quorvel", "fr-FR").error(), spell_checker_unavailable_text);
  // A folder where the word list should be makes the write fail.
  fs::create_directories(words_.path() / "spelling" / "xx-TEST.txt");
  // With the directory in place, the language and the word are both valid and only the file write
  // can fail. The error number is left open below; just its form is compared.
  auto failed = add_spelling_word(checker, "Quorvel", "xx-TEST");
  ASSERT_FALSE(failed.has_value());
  EXPECT_NE(failed.error().find("(os error "), std::string::npos) << failed.error();
  // A failed write must not leave the word known in memory either, or it would be accepted until
  // the next start and then flagged again.
  EXPECT_EQ(spelling_errors(checker, "Quorvel", "xx-TEST").size(), 1u);
}

TEST_F(Hunspell, LegacyEncodedDictionariesSpeakUtf8) {
  write_latin1_dictionary(extra_.path());
  auto checker = service();
  // The text is UTF-8, where "é" is C3 A9, while the dictionary holds the single byte E9; the word
  // is found only if it is converted first.
  EXPECT_TRUE(spelling_errors(checker, "caf\xC3\xA9 farm", "la-TN").empty());
  // "Œ" has no Latin-1 form, so no Latin-1 dictionary holds the word.
  EXPECT_EQ(spelling_errors(checker, "caf\xC5\x92 farm", "la-TN"), (std::vector<ErrorRange>{{0, 4}}));
  // Suggestions have to travel the other way, from the dictionary's Latin-1 back to UTF-8.
  const auto suggestions = spelling_suggestions(checker, "cafe", 0, 4, "la-TN");
  EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), "caf\xC3\xA9"), suggestions.end());
  // The literal is split because a hex escape takes in every hex digit that follows, and "ade"
  // consists of nothing else.
  ASSERT_TRUE(add_spelling_word(checker,
                                "fa\xC3\xA7"
                                "ade",
                                "la-TN")
                  .has_value());
  EXPECT_TRUE(spelling_errors(checker,
                              "fa\xC3\xA7"
                              "ade",
                              "la-TN")
                  .empty());
}

// The whole road of a scan on the system's English dictionary: texts
// gathered from facts and notes, hits with UTF-16 ranges behind accented
// letters and emoji.
class InstalledEnglish : public test_support::WorkspaceTree {};

TEST_F(InstalledEnglish, ScanFindsMisspellingsInFactsAndNotes) {
  HunspellService checker({{fs::path(system_dictionary_folder)}, TempDir().path(), "en-US"});
  if (!checker.is_supported("en-US")) GTEST_SKIP() << "no en_US dictionary in " << system_dictionary_folder;
  exec(R"sql(
    INSERT INTO person(id, guid, display_name) VALUES (1, 'g1', 'Ann Lee');
    INSERT INTO fact(id, target_kind, target_id, tag, description) VALUES
      (1, 'person', 1, 'OCCU', '“Coffee” owner – in the vilage');
    INSERT INTO note(id, target_kind, target_id, text, format) VALUES
      (1, 'person', 1, 'Ann’s **leter** 😀 from her familly', 'markup');
  )sql");
  const SpellArea areas[] = {SpellArea::Facts, SpellArea::Notes};
  auto texts = collect_spell_check_texts(doc(), areas);
  ASSERT_TRUE(texts.has_value()) << texts.error().text();
  // Each "*" of the markup becomes a space instead of vanishing, so offsets in the shown text
  // still fit the stored note. "leter" begins at 8: five units of "Ann’s", one space, two former
  // asterisks. The emoji counts as two units, which puts "familly" at 28.
  const std::string note = "Ann’s   leter   😀 from her familly";
  const std::vector<SpellHit> expected = {
      {SpellField::FactDescription, 1, 24, 30, "vilage", "“Coffee” owner – in the vilage",
       "Found in the Occupation description field for Ann Lee", 1},
      {SpellField::Note, 1, 8, 13, "leter", note, "Found in the Person note for Ann Lee", 1},
      {SpellField::Note, 1, 28, 35, "familly", note, "Found in the Person note for Ann Lee", 1},
  };
  EXPECT_EQ(spelling_hits(checker, *texts, "en-US"), expected);
  const auto suggestions = spelling_suggestions(checker, note, 28, 35, "en-US");
  EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), "family"), suggestions.end());
}

}  // namespace
}  // namespace qvl::store::tools
