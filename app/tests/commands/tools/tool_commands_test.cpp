// The tree clean-up and spelling commands through the command table: the
// previews' rows, the applies' counts and steps, who announces and when,
// the readers' refusals, and the spelling commands on a scripted checker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_test.hpp"
#include "qvl/app/commands/tools/spelling_service.hpp"
#include "qvl/core/utf16.hpp"

namespace qvl::app::commands::testing {
namespace {

// A named empty list, since a bare pair of braces has no type that EXPECT_EQ could deduce.
const std::vector<host::RecordedEvent> no_events;

using TreeToolCommands = CommandTest;

// Two signals are told apart here. The change event follows each successful apply, even one that
// moves nothing, while a step enters the history only when rows really changed.
TEST_F(TreeToolCommands, SortingChildrenIsAnnouncedByTheHandlerAlsoWhenNothingMoves) {
  add_person("Ann", "Lee", "F");
  add_person("Bob", "Lee", "M");
  add_person("Cid", "Lee", "M", "1850");
  add_person("Dan", "Lee", "M", "1840");
  // Cid, born 1850, is stored before Dan, born 1840, so the family is out of order. Bob is stored
  // as the first partner, yet the preview names Ann first.
  exec(
      "INSERT INTO relationship(person1_id, person2_id) VALUES(2, 1);"
      "INSERT INTO child_link(child_id, relationship_id, child_order) VALUES(3, 1, 1), (4, 1, 2);");
  const std::string before = history();

  EXPECT_EQ(call("sort_children_preview"),
            R"([{"relationship_id":1,"parents":"Ann Lee & Bob Lee","before":["Cid Lee","Dan Lee"],)"
            R"("after":["Dan Lee","Cid Lee"]}])");
  EXPECT_EQ(events(), no_events);
  // The answer matches the preview's one family row; it is not 2, although both children change
  // place.
  EXPECT_EQ(call("sort_children_apply"), "1");
  EXPECT_EQ(events(), std::vector{main_tree_changed});
  EXPECT_EQ(history(), before + ";Sort all children by birth");
  EXPECT_EQ(call("sort_children_preview"), "[]");

  // The family is already in order now, so the count is 0 and the history stays as it was, but the
  // event still comes.
  EXPECT_EQ(call("sort_children_apply"), "0");
  EXPECT_EQ(events(), std::vector{main_tree_changed});
  EXPECT_EQ(history(), before + ";Sort all children by birth");
}

TEST_F(TreeToolCommands, ConvertingSurnamesPreviewsThenAppliesAsOneStep) {
  add_person("Ann", "mc lee", "F");
  add_person("Bob", "Ray", "M");
  const std::string before = history();

  // Ray is already in title case, so only the surname that would change gets a row.
  EXPECT_EQ(call("convert_names_preview", R"({"case":"title"})"),
            R"([{"name_id":1,"person_id":1,"person":"Ann mc lee","before":"mc lee","after":"Mc Lee"}])");
  // The case may also be written as an object with the variant's name and a null. Only the start
  // is compared, which is enough to show that it was read and found rows.
  EXPECT_EQ(call("convert_names_preview", R"({"case":{"upper":null}})").substr(0, 2), "[{");
  EXPECT_EQ(events(), no_events);
  EXPECT_EQ(history(), before);

  // Upper case changes both surnames, Ray included, where title case changed one.
  EXPECT_EQ(call("convert_names_apply", R"({"case":"upper"})"), "2");
  EXPECT_EQ(events(), std::vector{main_tree_changed});
  EXPECT_EQ(history(), before + ";Convert surnames to upper case");
  EXPECT_EQ(call("convert_names_apply", R"({"case":"upper"})"), "0");
  EXPECT_EQ(events(), std::vector{main_tree_changed});
  EXPECT_EQ(history(), before + ";Convert surnames to upper case");

  const auto unchanged = contents();
  // Variant names are matched by case. The refusal comes while the arguments are read, so unlike
  // an apply that finds nothing it sends no event.
  EXPECT_EQ(call("convert_names_apply", R"({"case":"Upper"})"),
            "error: invalid args `case` for command `convert_names_apply`: unknown variant `Upper`, expected one of "
            "`upper`, `title`, `lower`");
  EXPECT_EQ(call("convert_names_apply", "{}"),
            "error: invalid args `case` for command `convert_names_apply`: command convert_names_apply missing "
            "required key case");
  EXPECT_EQ(events(), no_events);
  EXPECT_EQ(contents(), unchanged);
}

TEST_F(TreeToolCommands, FindAndReplaceAnnouncesEveryApplyAndReplacesOnlyTheChosenHits) {
  add_person("Ann", "Lee", "F");
  add_person("Ann", "Ray", "F");
  // The outer object is left open on purpose: each call closes it with a brace or first adds its
  // own `only` list.
  const std::string request = R"({"request":{"find":"Ann","replace":"Anne","whole_word":true,"fields":["given"]})";
  const std::string before = history();

  const std::string hits = call("find_replace_preview", request + "}");
  EXPECT_EQ(hits, R"([{"field":"given","field_label":"Given name","id":1,"record":"Ann Lee","person_id":1,)"
                  R"("before":"Ann","after":"Anne"},{"field":"given","field_label":"Given name","id":2,)"
                  R"("record":"Ann Ray","person_id":2,"before":"Ann","after":"Anne"}])");
  // An empty search text finds nothing; it does not match every name.
  EXPECT_EQ(call("find_replace_preview", R"({"request":{"find":"","fields":["given"]}})"), "[]");
  EXPECT_EQ(events(), no_events);

  // An empty `only` list means that no hit was chosen, which is not the same as leaving the list
  // out. Nothing is replaced and no step is recorded, but the apply is still announced.
  EXPECT_EQ(call("find_replace_apply", request + R"(,"only":[]})"), "0");
  EXPECT_EQ(events(), std::vector{main_tree_changed});
  EXPECT_EQ(history(), before);
  EXPECT_EQ(call("find_replace_apply", request + R"(,"only":[{"field":"given","id":2}]})"), "1");
  EXPECT_EQ(events(), std::vector{main_tree_changed});
  // A null `only` takes all hits that are left. That is one: Ann Ray became Anne in the call
  // before, and with whole_word on, "Ann" no longer matches inside "Anne".
  EXPECT_EQ(call("find_replace_apply", request + R"(,"only":null})"), "1");
  EXPECT_EQ(events(), std::vector{main_tree_changed});
  EXPECT_EQ(history(), before + ";Replace “Ann” with “Anne”;Replace “Ann” with “Anne”");
}

TEST_F(TreeToolCommands, TheRequestReadersRefuseBeforeAnythingChanges) {
  add_person("Ann", "Lee", "F");
  const auto unchanged = contents();
  struct Case {
    const char* args;
    const char* reason;
  };
  // A request may also come as an array in field order. The 4 in "invalid length 4" is then the
  // zero-based place of `fields`, the first missing element without a default, so the array with
  // one entry gets the same text as the one with four. Field names must match exactly, and an id
  // of 1.0 is refused although it is a whole number.
  const Case cases[] = {
      {R"({"request":{"find":"Ann"}})", "`request` for command `find_replace_apply`: missing field `fields`"},
      {R"({"request":["Ann","Anne",true,false]})",
       "`request` for command `find_replace_apply`: invalid length 4, expected struct FindReplace with 5 elements"},
      {R"({"request":["Ann"]})",
       "`request` for command `find_replace_apply`: invalid length 4, expected struct FindReplace with 5 elements"},
      {R"({"request":{"find":"Ann","fields":["Given"]}})",
       "`request` for command `find_replace_apply`: unknown variant `Given`, expected one of `given`, `surname`, "
       "`place`, `description`, `note`, `source_title`"},
      {R"({"request":{"find":"Ann","fields":["source title"]}})",
       "`request` for command `find_replace_apply`: unknown variant `source title`, expected one of `given`, "
       "`surname`, `place`, `description`, `note`, `source_title`"},
      {R"({"request":{"find":"Ann","fields":[]},"only":[["given"]]})",
       "`only` for command `find_replace_apply`: invalid length 1, expected struct ReplaceKey with 2 elements"},
      {R"({"request":{"find":"Ann","fields":[]},"only":[{"field":"given","id":1.0}]})",
       "`only` for command `find_replace_apply`: invalid type: floating point `1.0`, expected i64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(call("find_replace_apply", c.args), std::string("error: invalid args ") + c.reason);
    // No event means that the apply was not reached, since a successful apply announces itself
    // even when it replaces nothing.
    EXPECT_EQ(events(), no_events);
  }
  EXPECT_EQ(contents(), unchanged);
}

TEST_F(TreeToolCommands, CompactingKeepsEveryRowAndRecordsNoStep) {
  add_person("Ann", "Lee", "F");
  const auto unchanged = contents();
  const std::string answer = call("compact_file");
  // Only the two ends of the answer are compared, because the byte counts between them depend on
  // the file.
  EXPECT_TRUE(answer.starts_with(R"({"bytes_before":)")) << answer;
  EXPECT_TRUE(answer.ends_with(R"(,"integrity":"ok"})")) << answer;
  EXPECT_EQ(events(), no_events);
  EXPECT_EQ(contents(), unchanged);
  unload_tree();
  EXPECT_EQ(call("compact_file"), "error: no tree is open");
}

// A checker that flags every "teh", proposes "the" and records what it
// was asked to learn.
class TehChecker final : public store::tools::SpellChecker {
 public:
  // Offsets are counted in UTF-16 units, and the search resumes one unit after each hit: "teh old
  // teh house" gives 0 and 8. It knows no word limits, so a "teh" inside a longer word is flagged
  // as well.
  std::vector<store::tools::CheckerError> check(std::u16string_view text) override {
    std::vector<store::tools::CheckerError> found;
    for (auto at = text.find(u"teh"); at != std::u16string_view::npos; at = text.find(u"teh", at + 1))
      found.push_back({static_cast<std::uint32_t>(at), 3, store::tools::CorrectiveAction::GetSuggestions});
    return found;
  }
  // Only the exact word gets proposals, so a span cut in the wrong place shows up as an empty
  // list.
  std::vector<std::string> suggest(std::u16string_view word) override {
    return word == u"teh" ? std::vector<std::string>{"the", "ten"} : std::vector<std::string>{};
  }
  std::expected<void, std::string> add(std::u16string_view word) override {
    learned.push_back(core::utf16_to_utf8_lossy(word));
    return {};
  }
  std::vector<std::string> learned;
};

class ScriptedService final : public store::tools::SpellService {
 public:
  // Setting this to false takes the whole service away at once: no languages, no supported tag and
  // no checker.
  bool exists = true;
  TehChecker checker;
  bool available() override { return exists; }
  std::vector<std::string> supported_languages() override {
    return exists ? std::vector<std::string>{"de-DE", "en-US"} : std::vector<std::string>{};
  }
  bool is_supported(std::string_view tag) override { return exists && (tag == "en-US" || tag == "de-DE"); }
  // With no locale to go by, the current language is still expected to be en-US, although de-DE
  // comes first in the list.
  std::optional<std::string> user_locale() override { return std::nullopt; }
  // German is listed and supported but gets no checker, which lets the tests reach the case where
  // creating one fails. The pointer refers to a member, so it is valid only as long as the
  // service.
  store::tools::SpellChecker* create_checker(std::string_view tag) override {
    return tag == "en-US" && exists ? &checker : nullptr;
  }
};

class SpellingCommands : public CommandTest {
 protected:
  ScriptedService service_;
  // Must stay below service_: members are built in order and destroyed in reverse, so the scope
  // starts after the service exists and ends before it is gone.
  ScopedSpellingService scripted_{service_};
};

TEST_F(SpellingCommands, LanguagesSuggestionsAndLearningNeedNoTree) {
  unload_tree();
  EXPECT_EQ(call("spell_languages"), R"({"available":true,"languages":["de-DE","en-US"],"current":"en-US"})");

  struct Case {
    const char* args;
    const char* answer;
  };
  // The range is half open and counted in UTF-16 units, so 4 to 7 is "teh" and the emoji row
  // starts at 3, after two units and a blank. The text has 12 units, so an end of 13 is outside.
  // 4294967303 is 2^32 + 7: cut to 32 bits it would become 7 and wrongly find the word. Ranges
  // that do not fit give an empty list; a negative start already fails as an argument.
  const Case cases[] = {
      {R"({"text":"See teh will","start":4,"end":7})", R"(["the","ten"])"},
      {R"({"text":"See teh will","start":4,"end":7,"language":null})", R"(["the","ten"])"},
      {R"({"text":"See teh will","start":4,"end":7,"language":"de-DE"})", "[]"},  // no checker for it
      {R"({"text":"See teh will","start":4,"end":7,"language":""})", "[]"},       // asked as it is
      {R"({"text":"See teh will","start":7,"end":4})", "[]"},
      {R"({"text":"See teh will","start":4,"end":13})", "[]"},
      {R"({"text":"See teh will","start":4,"end":4294967303})", "[]"},
      {R"({"text":"😀 teh","start":3,"end":6})", R"(["the","ten"])"},  // the emoji is two units
      {R"({"text":"See teh will","start":-1,"end":7})",
       "error: invalid args `start` for command `spell_suggestions`: invalid value: integer `-1`, expected u64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(call("spell_suggestions", c.args), c.answer);
  }

  EXPECT_EQ(call("spell_learn", R"({"word":"Quorvel"})"), "null");
  EXPECT_EQ(call("spell_learn", R"({"word":"Quorvel","language":"de-DE"})"),
            "error: Global Spell Check uses the system spell checker, which Quorvel supports on Linux with Hunspell "
            "dictionaries installed.");
  // One entry from two calls: the German one found no checker and taught nothing.
  EXPECT_EQ(service_.checker.learned, std::vector<std::string>{"Quorvel"});
  EXPECT_EQ(events(), no_events);

  service_.exists = false;
  EXPECT_EQ(call("spell_languages"), R"({"available":false,"languages":[],"current":null})");
  // Without a service, asking for suggestions gives an empty list, whereas learning and scanning
  // answer with an error.
  EXPECT_EQ(call("spell_suggestions", R"({"text":"See teh will","start":4,"end":7})"), "[]");
}

TEST_F(SpellingCommands, ScanFindsTheWordsAndTheChangeCorrectsOneAsAStep) {
  add_person("Ann", "Lee", "F", "1850");
  exec("UPDATE fact SET description = 'teh old teh house' WHERE id = 1");
  const std::string before = history();

  const std::string hits = call("spell_check_scan", R"({"areas":["facts"]})");
  EXPECT_TRUE(hits.starts_with(R"([{"field":"fact_description","id":1,"start":0,"end":3,"word":"teh",)"
                               R"("text":"teh old teh house","found_in":")"))
      << hits;
  // The second hit starts at 8, after the eight units of "teh old ".
  EXPECT_NE(hits.find(R"({"field":"fact_description","id":1,"start":8,"end":11,"word":"teh")"), std::string::npos);
  // The misspelling sits in a fact, so a scan of other areas does not find it.
  EXPECT_EQ(call("spell_check_scan", R"({"areas":["notes","tasks"],"language":"en-US"})"), "[]");
  EXPECT_EQ(call("spell_check_scan", R"({"areas":["Facts"]})"),
            "error: invalid args `areas` for command `spell_check_scan`: unknown variant `Facts`, expected one of "
            "`facts`, `notes`, `media`, `tasks`, `sources`");
  EXPECT_EQ(events(), no_events);

  const auto unchanged = contents();
  // Each row breaks one thing: the word is no longer at that place, the range is reversed, the
  // fact does not exist, or the offsets are 2^32 too high. The last row would pass as 0 to 3 if
  // the offsets were cut to 32 bits. All get the same text, which asks for a new check.
  const char* const stale[] = {
      R"({"field":"fact_description","id":1,"start":0,"end":3,"word":"tea","replacement":"the"})",
      R"({"field":"fact_description","id":1,"start":3,"end":0,"word":"teh","replacement":"the"})",
      R"({"field":"fact_description","id":9,"start":0,"end":3,"word":"teh","replacement":"the"})",
      R"({"field":"fact_description","id":1,"start":4294967296,"end":4294967299,"word":"teh","replacement":"the"})",
  };
  for (const char* args : stale) {
    SCOPED_TRACE(args);
    EXPECT_EQ(call("spell_check_change", args), "error: The text changed after it was checked. Check spelling again.");
    EXPECT_EQ(events(), no_events);
  }
  // A wrong field name fails while the arguments are read and so gets a different text from a
  // stale hit. The first 47 characters are enough to tell the two apart.
  EXPECT_EQ(call("spell_check_change",
                 R"({"field":"Fact_description","id":1,"start":0,"end":3,"word":"teh","replacement":"the"})")
                .substr(0, 47),
            "error: invalid args `field` for command `spell_");
  EXPECT_EQ(contents(), unchanged);

  // The offsets pick the second "teh" and leave the first as it is. The answer is the whole
  // corrected text as a JSON string.
  EXPECT_EQ(call("spell_check_change",
                 R"({"field":"fact_description","id":1,"start":8,"end":11,"word":"teh","replacement":"the"})"),
            R"("teh old the house")");
  EXPECT_EQ(events(), std::vector{main_tree_changed});
  EXPECT_EQ(history(), before + ";Correct spelling of “teh”");
}

// When both are missing, the checker's error wins; the missing tree is reported only once the
// service is back.
TEST_F(SpellingCommands, ScanAsksForTheCheckerBeforeTheTree) {
  service_.exists = false;
  EXPECT_EQ(call("spell_check_scan", R"({"areas":["facts"]})"),
            "error: Global Spell Check uses the system spell checker, which Quorvel supports on Linux with Hunspell "
            "dictionaries installed.");
  unload_tree();
  EXPECT_EQ(call("spell_check_scan", R"({"areas":["facts"]})"),
            "error: Global Spell Check uses the system spell checker, which Quorvel supports on Linux with Hunspell "
            "dictionaries installed.");
  service_.exists = true;
  EXPECT_EQ(call("spell_check_scan", R"({"areas":["facts"]})"), "error: no tree is open");
  EXPECT_EQ(call("spell_check_change", R"({"field":"note","id":1,"start":0,"end":3,"word":"teh","replacement":"the"})"),
            "error: no tree is open");
  EXPECT_EQ(events(), no_events);
}

}  // namespace
}  // namespace qvl::app::commands::testing
