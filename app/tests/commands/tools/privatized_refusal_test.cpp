// Every editing command of the colour, filter and tool families on a
// privatized tree: refused with the privatized-tree text, nothing written,
// nothing announced, while the reading commands still answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_test.hpp"
#include "qvl/app/commands/tools/spelling_service.hpp"
#include "qvl/store/people/privatize.hpp"

namespace qvl::app::commands::testing {
namespace {

using PrivatizedTree = CommandTest;

// The data gives the edits real work: a colour to clear, lower-case surnames, children out of
// birth order and a misspelt description. That way unchanged contents mean a refusal and not an
// edit with nothing to do.
TEST_F(PrivatizedTree, EditsAreRefusedAndChangeNothing) {
  add_person("Ann", "lee", "F", "1850");
  add_person("Cid", "lee", "M", "1870");
  add_person("Dan", "lee", "M", "1860");
  exec(
      "INSERT INTO relationship(person1_id) VALUES(1);"
      "INSERT INTO child_link(child_id, relationship_id, child_order) VALUES(2, 1, 1), (3, 1, 2);"
      "UPDATE fact SET description = 'teh house' WHERE id = 1;");
  // This must run before the switch. It shows that the command works on an open tree and leaves
  // the red code that is read back at the end. A success starts with a bracket, a refusal with
  // "error:".
  EXPECT_EQ(
      call("set_color_code", R"({"personId":1,"scheme":"person","colors":["red"],"includeDescendants":false})").front(),
      '[');
  with_tree([](store::TreeDocument& doc) { ASSERT_TRUE(store::switch_privatized(doc, true)); });
  // Reading the events empties the list, so the announcements of the setup do not count against
  // the first refusal.
  events();
  // Taken after the switch, so that privatizing is not itself seen as a change.
  const auto unchanged = contents();

  const char* const refused[][2] = {
      {"set_color_code", R"({"personId":1,"scheme":"person","colors":["blue"],"includeDescendants":false})"},
      {"clear_all_colors", "{}"},
      {"set_smart_filters", R"({"filters":[{"name":"All"}],"label":""})"},
      {"convert_names_apply", R"({"case":"upper"})"},
      {"sort_children_apply", "{}"},
      {"find_replace_apply", R"({"request":{"find":"Ann","replace":"Anne","fields":["given"]}})"},
      {"spell_check_change",
       R"({"field":"fact_description","id":1,"start":0,"end":3,"word":"teh","replacement":"the"})"},
  };
  for (const auto& [command, args] : refused) {
    SCOPED_TRACE(command);
    EXPECT_EQ(call(command, args), "error: This tree is privatized. Turn off File → Privatize File to make changes.");
    EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
  }
  EXPECT_EQ(contents(), unchanged);
  EXPECT_EQ(call("color_codes"), R"([{"personId":1,"scheme":"person","colors":["red"],"includeDescendants":false}])");
}

}  // namespace
}  // namespace qvl::app::commands::testing
