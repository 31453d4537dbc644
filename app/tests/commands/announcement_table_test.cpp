// What each command announces, held against the manifest: a successful
// call through the command table on a scratch tree sends exactly the events
// its manifest entry lists (the "tree-changed" of the calling window for a
// change of its tree), and a command whose entry lists none sends nothing.
// The commands the tables here do not call are printed, so the gap is
// visible.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/manifest_rows.hpp"
#include "commands/command_test.hpp"
#include "qvl/store/families/child_link.hpp"
#include "qvl/store/families/relationship.hpp"

namespace qvl::app::commands::testing {
namespace {

class Announcements : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    father_ = add_person("Nils", "Berg", "M");
    mother_ = add_person("Anna", "Berg", "F", "1 Mar 1900");
    child_ = add_person("Eva", "Berg", "F");
    loner_ = add_person("Per", "Holm", "M");
    with_tree([&](store::TreeDocument& doc) {
      auto couple = store::find_or_create_couple(doc, father_, mother_);
      ASSERT_TRUE(couple);
      couple_ = *couple;
      ASSERT_TRUE(store::add_child_link(doc, couple_, child_, "birth"));
    });
    exec(
        "INSERT INTO place(id, name) VALUES (5001, 'Lund');"
        "INSERT INTO place(id, name) VALUES (5002, 'Lund, Sweden');"
        "INSERT INTO master_source(id, title) VALUES (6001, 'Parish register');"
        "INSERT INTO master_source(id, title) VALUES (6002, 'Census');"
        "INSERT INTO note(id, target_kind, target_id, text) VALUES (7001, 'person', " +
        std::to_string(mother_) + ", 'A note');");
    (void)events();
  }

  // The events of one call held against what the manifest lists for it.
  void expect_announced(const ManifestCommand& command, const std::string& payload) {
    SCOPED_TRACE(command.name + " " + payload);
    const std::string answer = call(command.name, payload);
    ASSERT_FALSE(answer.starts_with("error: ")) << answer;
    const auto sent = events();
    std::vector<std::string> names;
    for (const auto& event : sent) names.push_back(event.event);
    EXPECT_EQ(names, command.events);
    for (const auto& event : sent)
      if (event.event == "tree-changed") {
        EXPECT_EQ(event, main_tree_changed);
      }
  }

  std::string person(std::int64_t id) const { return R"({"kind":"person","id":)" + std::to_string(id) + "}"; }

  std::int64_t father_ = 0, mother_ = 0, child_ = 0, loner_ = 0, couple_ = 0;
};

TEST_F(Announcements, EveryCalledCommandSendsWhatItsEntryLists) {
  std::map<std::string, ManifestCommand> by_name;
  for (auto& command : manifest_commands()) by_name.emplace(command.name, command);
  const std::string mother = std::to_string(mother_), child = std::to_string(child_);
  const std::string couple = std::to_string(couple_), loner = std::to_string(loner_);

  // Calls that change the tree, in an order in which each is valid; reads
  // in between, which announce nothing.
  const std::vector<std::pair<std::string, std::string>> calls = {
      {"get_person", R"({"id":)" + mother + "}"},
      {"ancestor_tree", R"({"personId":)" + child + "}"},
      {"descendant_tree", R"({"personId":)" + mother + "}"},
      {"family_group", R"({"personId":)" + mother + "}"},
      {"person_tooltip", R"({"personId":)" + mother + "}"},
      {"spouse_order", R"({"personId":)" + mother + "}"},
      {"list_persons", R"({"query":"Berg"})"},
      {"search", R"({"query":"Berg"})"},
      {"get_relationship", R"({"id":)" + couple + "}"},
      {"notes_for", R"({"target":)" + person(mother_) + "}"},
      {"attachment_counts", R"({"target":)" + person(mother_) + "}"},
      {"tools_relationship", R"({"first":)" + mother + R"(,"second":)" + child + "}"},
      {"merge_preview", R"({"keep":)" + mother + R"(,"duplicate":)" + loner + "}"},
      {"existing_persons", R"({"ids":[)" + mother + ",999999]}"},
      {"resolve_targets", R"({"targets":[)" + person(mother_) + "]}"},
      {"person_portraits", R"({"personIds":[)" + mother + "]}"},
      {"name_index_parts", R"({"ids":[)" + mother + "]}"},
      {"date_check", R"({"text":"1 Mar 1900"})"},
      {"place_check", R"({"text":"Lund"})"},
      {"tools_soundex", R"({"name":"Berg"})"},
      {"tools_date_difference", R"({"first":"1900","second":"1950"})"},
      {"tags_for", R"({"target":)" + person(mother_) + "}"},
      {"target_citations", R"({"target":)" + person(mother_) + "}"},
      {"list_windows", "{}"},
      {"create_person", R"({"given":"Ida","surname":"Holm","sex":"F"})"},
      {"create_person_quick", R"({"given":"Olaf","surname":"Holm","sex":"M"})"},
      {"create_place", R"({"name":"Uppsala"})"},
      {"create_tag", R"({"name":"Emigrants"})"},
      {"create_task", R"({"text":"Find the ship"})"},
      {"update_note", R"({"id":7001,"text":"Born at the farm"})"},
      {"add_fact", R"({"input":{"owner":)" + person(mother_) + R"(,"tag":"DEAT","date_text":"1950"}})"},
      {"create_master_source", R"({"input":{"title":"Letters"}})"},
      {"create_citation", R"({"input":{"master_source_id":6001,"page_number":"12"}})"},
      {"set_privatized", R"({"on":true})"},
      {"set_privatized", R"({"on":false})"},
      {"undo", "{}"},
      {"redo", "{}"},
      {"clear_all_colors", "{}"},
      {"sort_children_apply", "{}"},
      {"remove_child_link", R"({"childId":)" + child + R"(,"relationshipId":)" + couple + "}"},
      {"add_child_to_relationship", R"({"relationshipId":)" + couple + R"(,"childId":)" + child + "}"},
      {"merge_places", R"({"keep":5001,"duplicate":5002})"},
      {"replace_source", R"({"id":6002,"with":6001})"},
      {"delete_note", R"({"id":7001})"},
      {"delete_person", R"({"id":)" + loner + "}"},
      {"delete_place", R"({"id":5001})"},
      {"close_tree", "{}"},
  };
  std::set<std::string> called;
  for (const auto& [name, payload] : calls) {
    ASSERT_TRUE(by_name.contains(name)) << name;
    expect_announced(by_name.at(name), payload);
    called.insert(name);
  }

  std::ostringstream not_called;
  for (const auto& [name, command] : by_name)
    if (command.kind != "async" && !called.contains(name)) not_called << ' ' << name;
  std::cout << "Announcements not checked by a call:" << not_called.str() << '\n';
}

// A command whose entry lists no event sends none, whatever its answer:
// every such command without required arguments called bare on the tree.
TEST_F(Announcements, CommandsThatListNoEventSendNone) {
  // Commands that would reach outside the scratch tree and test host.
  const std::set<std::string> outside = {"clear_recent_trees", "remove_recent_tree"};
  std::size_t calls = 0;
  for (const ManifestCommand& command : manifest_commands()) {
    if (command.kind == "async" || !command.built || !command.events.empty() || outside.contains(command.name))
      continue;
    const bool needs_arguments =
        std::ranges::any_of(command.args, [](const auto& a) { return a.presence == "required"; });
    if (needs_arguments) continue;
    SCOPED_TRACE(command.name);
    (void)call(command.name, "{}");
    EXPECT_TRUE(events().empty());
    ++calls;
  }
  EXPECT_GT(calls, 40u);
}

}  // namespace
}  // namespace qvl::app::commands::testing
