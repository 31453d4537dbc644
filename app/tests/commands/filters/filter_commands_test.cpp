// The colour and smart-filter commands through the command table: answers
// member by member, the store's refusals unchanged, when "tree-changed" is
// sent (by the body or by the handler) and that a refused call leaves the
// tree as it was.
#include <gtest/gtest.h>

#include <string>

#include "commands/command_test.hpp"

namespace qvl::app::commands::testing {
namespace {

using ColorCommands = CommandTest;

// Sends colour-code and smart-filter commands by name with JSON arguments, just as text, and
// compares the text that comes back. A call can fail in two places: while its arguments are read,
// or later in the command, and both answer with "error: ". Successful changes are followed through
// to the announcement and the undo history, which is read as labels joined by semicolons. The
// persons are the first ones added to the tree, so they have the ids 1, 2 and 3 that the arguments
// and answers spell out. Events are cleared by reading them, so each look covers the calls since
// the last.
TEST_F(ColorCommands, SetColorCodeAnswersEveryCodeAndAnnouncesOnce) {
  const auto ann = add_person("Ann", "Lee", "F");
  const auto bob = add_person("Bob", "Lee", "M");
  const std::string before = history();

  EXPECT_EQ(call("set_color_code", R"({"personId":)" + std::to_string(ann) +
                                       R"(,"scheme":"person","colors":["red","blue"],"includeDescendants":false})"),
            R"([{"personId":1,"scheme":"person","colors":["red","blue"],"includeDescendants":false}])");
  EXPECT_EQ(events(), std::vector{main_tree_changed});
  // The answer lists the codes of all persons, not just the one set, so Ann's code from the call
  // before comes first.
  EXPECT_EQ(
      call("set_color_code", R"({"personId":)" + std::to_string(bob) +
                                 R"(,"scheme":"descendants","colors":["green"],"includeDescendants":true})"),
      R"([{"personId":1,"scheme":"person","colors":["red","blue"],"includeDescendants":false},)"
      R"({"personId":2,"scheme":"descendants","colors":["green"],"includeDescendants":false}])");  // ancestors only
  EXPECT_EQ(events(), std::vector{main_tree_changed});
  // The label names the colours and, for descendants, the scheme: two colours give "Red, Blue
  // Colors", one gives "Green Color".
  EXPECT_EQ(history(), before + ";Set Red, Blue Colors;Set Green Color for Descendants");

  EXPECT_EQ(call("color_codes"),
            R"([{"personId":1,"scheme":"person","colors":["red","blue"],"includeDescendants":false},)"
            R"({"personId":2,"scheme":"descendants","colors":["green"],"includeDescendants":false}])");
  // Only the opening and one inner part are compared, because the reasons in between hold wording
  // that this test does not fix.
  const std::string marks = call("color_marks");
  EXPECT_TRUE(marks.starts_with(R"([{"id":1,"marks":[{"color":"red","reasons":[{"before":)")) << marks;
  EXPECT_NE(marks.find(R"({"id":2,"marks":[{"color":"green")"), std::string::npos) << marks;
  EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});  // reading announces nothing

  // An empty colour list clears the code, and that is a change too.
  EXPECT_EQ(call("set_color_code", R"({"personId":2,"scheme":"descendants","colors":[],"includeDescendants":false})"),
            R"([{"personId":1,"scheme":"person","colors":["red","blue"],"includeDescendants":false}])");
  // One person's code was removed and the other's stayed, as the answer above shows; the removal
  // announces once, like a setting.
  EXPECT_EQ(events(), std::vector{main_tree_changed});
}

TEST_F(ColorCommands, RefusalsChangeNothingAndAnnounceNothing) {
  // This person gets id 1, which most cases use; id 99 belongs to nobody.
  add_person("Ann", "Lee", "F");
  const auto unchanged = contents();
  struct Case {
    const char* args;
    const char* answer;
  };
  // The first five cases are well formed and fail on their meaning: an unknown colour, a repeated
  // one, too many for the scheme, too few for the four lines, and an unknown person. The later
  // ones fail on form: an id sent as text, a scheme with a capital letter, a single text where a
  // list is due, and a missing key.
  const Case cases[] = {
      {R"({"personId":1,"scheme":"person","colors":["mauve"],"includeDescendants":false})",
       "error: Unknown color: mauve"},
      {R"({"personId":1,"scheme":"person","colors":["red","red"],"includeDescendants":false})",
       "error: A person can have each of the eight colors once."},
      {R"({"personId":1,"scheme":"ancestors","colors":["red","blue"],"includeDescendants":false})",
       "error: This color code takes one color."},
      {R"({"personId":1,"scheme":"fourColor","colors":["red"],"includeDescendants":false})",
       "error: Four-color ancestors need one color for each of the four lines."},
      {R"({"personId":99,"scheme":"person","colors":["red"],"includeDescendants":false})", "error: person not found"},
      // The readers refuse before the body runs.
      {R"({"personId":"1","scheme":"person","colors":["red"],"includeDescendants":false})",
       "error: invalid args `personId` for command `set_color_code`: invalid type: string \"1\", expected i64"},
      {R"({"personId":1,"scheme":"Person","colors":["red"],"includeDescendants":false})",
       "error: invalid args `scheme` for command `set_color_code`: unknown variant `Person`, expected one of "
       "`person`, `ancestors`, `fourColor`, `descendants`"},
      {R"({"personId":1,"scheme":"person","colors":"red","includeDescendants":false})",
       "error: invalid args `colors` for command `set_color_code`: invalid type: string \"red\", expected a sequence"},
      {R"({"personId":1,"scheme":"person","colors":["red"]})",
       "error: invalid args `includeDescendants` for command `set_color_code`: command set_color_code missing "
       "required key includeDescendants"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(call("set_color_code", c.args), c.answer);
    EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
  }
  // Compared once after all cases, which is enough because a change made by any of them would
  // still show.
  EXPECT_EQ(contents(), unchanged);
}

TEST_F(ColorCommands, ClearAllColorsIsAnnouncedByItsHandlerEvenWhenNothingWasCoded) {
  add_person("Ann", "Lee", "F");
  const std::string before = history();
  // There is nothing to clear, yet the call succeeds and announces. Only the undo history tells
  // the two situations apart, as no step is recorded.
  EXPECT_EQ(call("clear_all_colors"), "null");
  EXPECT_EQ(events(), std::vector{main_tree_changed});
  EXPECT_EQ(history(), before);  // no codes: no step

  // A successful answer is a list and so begins with a bracket, while a refusal begins with
  // "error". The full answer is checked in the first test.
  EXPECT_EQ(
      call("set_color_code", R"({"personId":1,"scheme":"person","colors":["red"],"includeDescendants":false})").front(),
      '[');
  // Drops the announcement of the setting, so that the next check sees only the one from clearing.
  events();
  EXPECT_EQ(call("clear_all_colors"), "null");
  EXPECT_EQ(events(), std::vector{main_tree_changed});
  // One colour for a person without a code is labelled "Add", where the first test's two colours
  // gave "Set".
  EXPECT_EQ(history(), before + ";Add Red Color;Clear All Colors");
  EXPECT_EQ(call("color_codes"), "[]");
}

TEST_F(ColorCommands, WithoutATreeEveryCommandRefusesAndNothingIsAnnounced) {
  unload_tree();
  // The arguments are complete for each command, so they pass the readers and the call gets as far
  // as the missing tree.
  const char* const commands[][2] = {
      {"color_codes", "{}"},
      {"color_marks", "{}"},
      {"clear_all_colors", "{}"},
      {"set_color_code", R"({"personId":1,"scheme":"person","colors":["red"],"includeDescendants":false})"},
      {"smart_filters", "{}"},
      {"smart_filter_colors", "{}"},
      {"set_smart_filters", R"({"filters":[],"label":""})"},
      {"evaluate_person_filter", R"({"conditions":[]})"},
  };
  for (const auto& [command, args] : commands) {
    SCOPED_TRACE(command);
    EXPECT_EQ(call(command, args), "error: no tree is open");
    EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
  }
}

using SmartFilterCommands = CommandTest;

TEST_F(SmartFilterCommands, SavingGivesIdsRecordsTheLabelAndAnnounces) {
  add_person("Ann", "Lee", "F");
  add_person("Bob", "Lee", "M");
  const std::string before = history();
  EXPECT_EQ(call("smart_filters"), "[]");

  // The filter is sent with id 0 and a padded name, and must come back with id 1 and the name
  // trimmed. The criterion is sent with "match_all" but answered with "matchAll", so the two
  // spellings are not interchangeable in the expected text.
  const std::string women =
      R"({"id":0,"name":" Women ","color":"red","conditions":[{"kind":"criteria","include":true,"criterion":)"
      R"({"subject":"sex","field":null,"condition":"equals","value":"F","match_all":true,"alternate":false}}]})";
  // An empty label falls back to "Edit Smart Filters" in the history.
  const std::string saved = call("set_smart_filters", R"({"filters":[)" + women + R"(],"label":""})");
  EXPECT_EQ(saved, R"([{"id":1,"name":"Women","color":"red","conditions":[{"kind":"criteria","include":true,)"
                   R"("criterion":{"subject":"sex","field":null,"condition":"equals","value":"F","matchAll":true,)"
                   R"("alternate":false}}]}])");
  EXPECT_EQ(events(), std::vector{main_tree_changed});
  EXPECT_EQ(history(), before + ";Edit Smart Filters");
  // Reading the list again must give the very text that saving answered, so the answer is what was
  // stored.
  EXPECT_EQ(call("smart_filters"), saved);
  EXPECT_EQ(call("smart_filter_colors"), R"([{"id":1,"colors":["red"]}])");

  // The list sent replaces the stored one as a whole, so an empty list removes the filter. The
  // label given is used after trimming.
  EXPECT_EQ(call("set_smart_filters", R"({"filters":[],"label":"  Drop filters "})"), "[]");
  EXPECT_EQ(events(), std::vector{main_tree_changed});
  EXPECT_EQ(history(), before + ";Edit Smart Filters;Drop filters");
  EXPECT_EQ(call("smart_filters"), "[]");
}

TEST_F(SmartFilterCommands, RefusedListsChangeNothing) {
  const auto unchanged = contents();
  struct Case {
    const char* args;
    const char* answer;
  };
  // The first three cases are refused for a blank name, a repeated name and an unknown colour.
  // They carry no id or conditions and still get that far, so those members may be left out; the
  // name may not, as the fourth case shows. The last one lacks the label, which is required even
  // when it would be empty.
  const Case cases[] = {
      {R"({"filters":[{"name":"  "}],"label":""})", "error: A smart filter needs a name."},
      {R"({"filters":[{"name":"A"},{"name":"A"}],"label":""})",
       "error: A smart filter with the name A already exists."},
      {R"({"filters":[{"name":"A","color":"mauve"}],"label":""})", "error: Unknown filter color: mauve"},
      {R"({"filters":[{}],"label":""})",
       "error: invalid args `filters` for command `set_smart_filters`: missing field `name`"},
      {R"({"filters":[[]],"label":""})",
       "error: invalid args `filters` for command `set_smart_filters`: invalid length 1, expected struct "
       "SmartFilter with 4 elements"},
      {R"({"filters":[]})",
       "error: invalid args `label` for command `set_smart_filters`: command set_smart_filters missing required key "
       "label"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(call("set_smart_filters", c.args), c.answer);
    EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
  }
  // The duplicate-name case holds one filter that would be valid alone; equal contents show that
  // it was not saved either.
  EXPECT_EQ(contents(), unchanged);
}

TEST_F(SmartFilterCommands, EvaluationUsesTheConditionsAsSentAndStoresNothing) {
  add_person("Ann", "Lee", "F");
  add_person("Bob", "Lee", "M");
  add_person("Cid", "Ray", "M");
  const auto unchanged = contents();
  // The conditions work in turn: "all" gives 1, 2 and 3, then excluding person 2 leaves 1 and 3.
  // There is one description for each condition, in the same order.
  EXPECT_EQ(call("evaluate_person_filter", R"({"conditions":[{"kind":"all","include":true},)"
                                           R"({"kind":"person","include":false,"personId":2}]})"),
            R"({"ids":[1,3],"descriptions":["Include all persons","Exclude Bob Lee"]})");
  // With no conditions nobody is chosen, since persons come in only through a condition that
  // includes them.
  EXPECT_EQ(call("evaluate_person_filter", R"({"conditions":[]})"), R"({"ids":[],"descriptions":[]})");
  EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
  // Evaluation leaves no filter and no undo step behind, so the contents must equal those taken
  // after the three persons were added.
  EXPECT_EQ(contents(), unchanged);
}

}  // namespace
}  // namespace qvl::app::commands::testing
