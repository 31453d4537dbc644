/*
 * Exercises the spell checking layer against a scripted service and scripted checkers, so no spell
 * checker of the operating system is needed. A call names a language or leaves it to the default
 * choice, obtains a checker from the service and turns the checker's start and length pairs into
 * start and end ranges. Positions count UTF-16 units, while the texts passed in and the words
 * handed back are UTF-8. The fakes record the languages and words they receive, so the tests can
 * also show which requests never reached a checker.
 */
#include "qvl/store/tools/spell_checker.hpp"

#include <gtest/gtest.h>

#include <map>

#include "qvl/core/utf16.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::store::tools {
namespace {

// A checker whose answers are scripted per text and which records what it
// was asked.
class ScriptedChecker final : public SpellChecker {
 public:
  // Keyed by the complete text: a text that was not scripted has no errors, so a caller that
  // alters the text before checking it gets an empty answer.
  std::map<std::u16string, std::vector<CheckerError>> errors;
  std::vector<std::string> suggestions;
  // When set, add() fails with this text; the word is recorded in either case.
  std::optional<std::string> add_failure;
  // Filled by suggest() and add() in call order, but not by check().
  std::vector<std::string> asked;

  std::vector<CheckerError> check(std::u16string_view text) override {
    auto found = errors.find(std::u16string(text));
    return found == errors.end() ? std::vector<CheckerError>{} : found->second;
  }
  std::vector<std::string> suggest(std::u16string_view word) override {
    asked.push_back(core::utf16_to_utf8_lossy(word));
    return suggestions;
  }
  std::expected<void, std::string> add(std::u16string_view word) override {
    asked.push_back(core::utf16_to_utf8_lossy(word));
    if (add_failure) return std::unexpected(*add_failure);
    return {};
  }
};

class ScriptedService final : public SpellService {
 public:
  bool exists = true;
  std::vector<std::string> languages = {"de-DE", "en-US"};
  std::optional<std::string> locale;
  // The service owns the checkers and hands out plain pointers to them. Entries of a std::map stay
  // where they are when others are added, so a pointer or reference taken earlier remains valid.
  std::map<std::string, ScriptedChecker, std::less<>> checkers;
  std::vector<std::string> created;

  bool available() override { return exists; }
  std::vector<std::string> supported_languages() override { return languages; }
  bool is_supported(std::string_view tag) override {
    return std::find(languages.begin(), languages.end(), tag) != languages.end();
  }
  std::optional<std::string> user_locale() override { return locale; }
  // The tag is recorded before the support test, so refused languages show up in the record too. A
  // supported language without a scripted checker gets a fresh one that finds no errors.
  SpellChecker* create_checker(std::string_view tag) override {
    created.emplace_back(tag);
    if (!is_supported(tag)) return nullptr;
    return &checkers[std::string(tag)];
  }
};

// The steps are tried in turn: the exact locale, its language in another region, English, then the
// first in the list. For de-AT the answer is de-DE although de-CH is listed earlier, and pt-BR
// takes pt-PT ahead of en-US. An empty locale acts like a missing one, and an empty list gives no
// language even when the locale is set.
TEST(SpellChecker, DefaultLanguagePrefersTheLocaleThenItsLanguageThenEnglishThenTheFirst) {
  struct Case {
    std::optional<std::string> locale;
    std::vector<std::string> languages;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"de-DE", {"de-DE", "en-US"}, "de-DE"},
      {"fr-FR", {"de-DE", "en-US"}, "en-US"},
      // The user's language in another region comes before English.
      {"de-AT", {"de-CH", "de-DE", "en-US"}, "de-DE"},
      {"en-AU", {"de-DE", "en-GB", "en-US"}, "en-GB"},
      {"pt-BR", {"en-US", "pt-PT"}, "pt-PT"},
      {std::nullopt, {"de-DE", "nl-NL"}, "de-DE"},
      {"", {"nl-NL"}, "nl-NL"},
      {"en-US", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    ScriptedService service;
    service.locale = c.locale;
    service.languages = c.languages;
    EXPECT_EQ(default_spell_language(service), c.expected) << c.locale.value_or("(none)");
  }
}

// The corrective action decides what is shown: GetSuggestions and Replace are kept, None and
// Delete are dropped. The end is start plus length and is exclusive, so {12, 3} becomes 12 to 15.
TEST(SpellChecker, OnlyErrorsWithSuggestionsOrAReplacementAreShown) {
  ScriptedService service;
  service.checkers["en-US"].errors[u"teh cat cat wil"] = {
      {0, 3, CorrectiveAction::GetSuggestions},
      {4, 3, CorrectiveAction::None},
      {8, 3, CorrectiveAction::Delete},
      {12, 3, CorrectiveAction::Replace},
  };
  EXPECT_EQ(spelling_errors(service, "teh cat cat wil", "en-US"), (std::vector<ErrorRange>{{0, 3}, {12, 15}}));
  // Without a language the default one checks: the locale is unsupported,
  // so English.
  service.locale = "fr-FR";
  EXPECT_EQ(spelling_errors(service, "teh cat cat wil", std::nullopt).size(), 2u);
  EXPECT_EQ(service.created.back(), "en-US");
  // An unsupported language or no service: no errors at all.
  EXPECT_TRUE(spelling_errors(service, "teh cat cat wil", "fr-FR").empty());
  // The fake would still hand out its en-US checker, so the empty result depends on the caller
  // asking available().
  service.exists = false;
  EXPECT_TRUE(spelling_errors(service, "teh cat cat wil", "en-US").empty());
}

// In units, the ë is 2, the emoji 4 and 5, and "teh" runs from 7 to 10, which is also the length
// of the text. The range 8 + 5 ends at 13 and is skipped. 0xFFFFFFFF + 2 wraps to 1 in 32 bits,
// below its start, so testing the end against the length alone would let it through.
TEST(SpellChecker, HitsCarryTheGatheredTextAndSkipRangesOutsideIt) {
  ScriptedService service;
  ScriptedChecker& checker = service.checkers["en-US"];
  // "Zoë 😀 teh": ë is one unit, the emoji two.
  const std::string text = "Zo\xC3\xAB \xF0\x9F\x98\x80 teh";
  checker.errors[core::to_utf16(text)] = {
      {7, 3, CorrectiveAction::GetSuggestions},
      {4, 1, CorrectiveAction::GetSuggestions},     // half of the emoji
      {8, 5, CorrectiveAction::GetSuggestions},     // beyond the end
      {0xFFFFFFFFu, 2, CorrectiveAction::Replace},  // end wraps below start
  };
  checker.errors[u"fine"] = {};
  const SpellText texts[] = {
      {SpellField::Note, 7, text, "Found in the Person note for Ann Lee", 3},
      {SpellField::Task, 8, "fine", "Found in the task description field for the tree", std::nullopt},
  };
  // Hits keep the checker's order and are not sorted by position. Half of the emoji cannot be
  // written as UTF-8, so its word is the replacement character, while the range stays 4 to 5.
  const std::vector<SpellHit> expected = {
      {SpellField::Note, 7, 7, 10, "teh", text, "Found in the Person note for Ann Lee", 3},
      {SpellField::Note, 7, 4, 5, "\xEF\xBF\xBD", text, "Found in the Person note for Ann Lee", 3},
  };
  EXPECT_EQ(spelling_hits(service, texts, "en-US"), expected);
  EXPECT_TRUE(spelling_hits(service, texts, "nl-NL").empty());
}

// "See teh will" has 12 units, so 4 to 13 ends outside it and 5 to 3 runs backwards. The range 12
// to 12 is empty but lies at the end of the text, which is allowed.
TEST(SpellChecker, SuggestionsNeedARangeInsideTheText) {
  ScriptedService service;
  ScriptedChecker& checker = service.checkers["en-US"];
  // The same list answers any word, so an empty result means that the checker was not asked.
  checker.suggestions = {"the", "tea"};
  struct Case {
    std::uint32_t start, end;
    bool answered;
  };
  const Case cases[] = {{4, 7, true}, {5, 3, false}, {4, 13, false}, {12, 12, true}};
  for (const Case& c : cases) {
    const auto suggestions = spelling_suggestions(service, "See teh will", c.start, c.end, "en-US");
    EXPECT_EQ(suggestions.empty(), !c.answered) << c.start << ".." << c.end;
  }
  // Only the two accepted ranges reached the checker, the second one with an empty word.
  EXPECT_EQ(checker.asked, (std::vector<std::string>{"teh", ""}));
  EXPECT_TRUE(spelling_suggestions(service, "See teh will", 4, 7, "fr-FR").empty());
}

// A language without a checker and a missing service give the same fixed message, whereas a
// failure reported by the checker itself is passed on unchanged.
TEST(SpellChecker, AddingAWordNeedsACheckerForItsLanguage) {
  ScriptedService service;
  EXPECT_TRUE(add_spelling_word(service, "Quorvel", "en-US").has_value());
  EXPECT_EQ(service.checkers["en-US"].asked, (std::vector<std::string>{"Quorvel"}));
  EXPECT_EQ(add_spelling_word(service, "Quorvel", "fr-FR").error(), spell_checker_unavailable_text);
  service.checkers["de-DE"].add_failure = "Permission denied (os error 13)";
  EXPECT_EQ(add_spelling_word(service, "Quorvel", "de-DE").error(), "Permission denied (os error 13)");
  service.exists = false;
  EXPECT_EQ(add_spelling_word(service, "Quorvel", "en-US").error(), spell_checker_unavailable_text);
}

TEST(SpellChecker, StatusAndHitRecords) {
  ScriptedService service;
  service.locale = "de-DE";
  json::Writer status;
  write_json(status, spelling_status(service));
  EXPECT_EQ(status.text(), R"({"available":true,"languages":["de-DE","en-US"],"current":"de-DE"})");
  service.exists = false;
  // The fake still lists its languages and locale here, yet the status of an unavailable service
  // has to leave both out.
  EXPECT_EQ(spelling_status(service), (SpellingStatus{false, {}, std::nullopt}));

  json::Writer hit;
  // In "p. 12 teh" the word starts at unit 6 and ends before 9. A hit without a person is written
  // with an explicit null.
  write_json(hit, SpellHit{SpellField::CitationDetail, 4, 6, 9, "teh", "p. 12 teh", "Found in x", std::nullopt});
  EXPECT_EQ(hit.text(), R"({"field":"citation_detail","id":4,"start":6,"end":9,"word":"teh","text":"p. 12 teh",)"
                        R"("found_in":"Found in x","person_id":null})");
}

}  // namespace
}  // namespace qvl::store::tools
