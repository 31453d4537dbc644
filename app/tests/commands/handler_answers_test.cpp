// What the place, fact, date, name-index, source-template, citation
// clipboard, tag, window, preference, tree-file, reveal, native-menu,
// usage, update-prompt and telemetry commands answer through the command
// table, as the page reads it: each call on a small tree, in an order in
// which each is valid, held against the exact compact JSON (or error text)
// it must answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_test.hpp"
#include "qvl/app/updates/update_progress.hpp"
#include "qvl/store/schema/metadata.hpp"

namespace qvl::app::commands::testing {
namespace {

// Sends page commands through the command table against one small tree and compares the text they
// answer. The fixture fills the tree with a couple, places, a source, a citation, a fact and a
// note, and one test then walks a table of cases from top to bottom. The cases share the tree, the
// windows and the stored settings, so a case may rely on what earlier ones left behind: the
// template letter is created before it is applied, and citation 9003 follows 9002. Moving a case
// can therefore change the ids and lists expected further down.
class HandlerAnswers : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // Both persons carry the surname Berg, so the fastfield_values case for surnames, which
    // expects a single "Berg", also shows that repeated values are answered once.
    husband_ = add_person("Nils", "Berg", "M");
    wife_ = add_person("Anna", "Berg", "F");
    couple_ = add_couple(husband_, wife_);
    // The fixed ids decide the ids that later cases expect: after citation 9001 the templated
    // citation is 9002 and the pasted one 9003, after fact 10001 the death fact is 10002, and
    // after source 6001 the next source is 6002. The persons must exist first, because the fact is
    // tied to the wife's id. Note 7001 hangs on that fact, for the fact_notes case.
    exec(
        "INSERT INTO place(id, name) VALUES (5001, 'Lund'), (5002, 'Sweden');"
        "INSERT INTO master_source(id, title) VALUES (6001, 'Parish register');"
        "INSERT INTO citation(id, master_source_id, page_number) VALUES (9001, 6001, '12');"
        "INSERT INTO fact(id, target_kind, target_id, tag, date_text) VALUES (10001, 'person', " +
        std::to_string(wife_) +
        ", 'RESI', '1920');"
        "INSERT INTO note(id, target_kind, target_id, text) VALUES (7001, 'fact', 10001, 'Rented rooms');");
    app::testing::with_app_data(state, [&](app_data::AppDataState& data) { data.data_folder = at("data"); });
    // Clears the update progress held for this host, because the last case expects update_progress
    // to answer null.
    updates::store_update_progress(host, std::nullopt);
    (void)events();
  }

  std::int64_t husband_ = 0, wife_ = 0, couple_ = 0;
};

// One call and the answer it must give. Both the arguments and the answer are JSON text, except
// that a refusal is written as "error: " followed by its message.
struct Case {
  std::string command;
  std::string args;
  std::string answer;  // exact, or the start of the answer when `whole` is false
  // Set to false where the rest of the answer is too long to spell out or differs from run to run,
  // such as the size of the tree file or the end of the backup path. Only the start is compared
  // then.
  bool whole = true;
  // The label of the calling window. Cases from "tree-2", which shows no tree, prove that blank
  // queries, date checks, place checks and the refusal of a blank tag name need no open tree,
  // while tree_file_info does. These calls also register the window, which the list_windows case
  // relies on, so at least one has to stay ahead of it.
  std::string window = "main";
};

TEST_F(HandlerAnswers, EachCommandAnswersWhatThePageReads) {
  const std::string wife = std::to_string(wife_), husband = std::to_string(husband_);
  const std::string couple = std::to_string(couple_);
  // The tag cases and the pasted citation use this one person. Linking tag 2 twice answers null
  // both times and tags_for still lists it once; unlinking twice also answers null and leaves an
  // empty list.
  const std::string wife_target = R"({"kind":"person","id":)" + wife + "}";
  // A custom template with one required field and no short format. With writer "Eva" the pattern
  // "{writer}. Letter." gives "Eva. Letter." as both the bibliography and the full text, and the
  // short text is empty. A writer of one space counts as empty and is refused.
  const std::string template_json =
      R"({"id":"letter","name":"Letter","category":"Private","bibliography_format":"{writer}. Letter.",)"
      R"("short_format":null,"fields":[{"key":"writer","label":"Writer","field_type":"text","required":true}]})";
  // The paths differ from run to run, so the expected answers are put together here. Where a path
  // is a complete JSON string, json::encode_compact adds its quotes and escapes.
  const std::string tree = tree_path().string();
  const std::string folder = dir.path().string();
  // The id is read from the open document because copy_citation_data answers it next to the copied
  // data. paste_citation takes it back as expectedTreeId and refuses "another", so a citation
  // copied from a different tree is not pasted.
  const std::string tree_id =
      with_tree([](store::TreeDocument& document) { return store::read_tree_id(document).value(); });

  // The order matters inside each group. Tags cherry, Banana and apple get ids 1, 2 and 3;
  // creating cherry again with color 9 answers the existing id 1 and leaves its color null, and
  // list_tags sorts without regard to case. Of the two preferences set, the one then given as null
  // is removed, so only general.interface is left. Template letter can't be deleted once sources
  // use it.
  const std::vector<Case> cases = {
      // Places, facts, dates and the name index.
      {"list_places", "{}",
       R"([{"id":5001,"name":"Lund","display_name":null,"latitude":null,"longitude":null,"hierarchy":[],)"
       R"("country_code":null,"alternate_names":[]},)"
       R"({"id":5002,"name":"Sweden","display_name":null,"latitude":null,"longitude":null,"hierarchy":[],)"
       R"("country_code":null,"alternate_names":[]}])"},
      {"list_places", R"({"limit":0})", "[]"},
      {"place_suggestions", R"({"query":"  "})", "[]", true, "tree-2"},
      {"place_suggestions", R"({"query":"swe"})",
       R"([{"name":"Sweden","source":"tree","id":5002,"country_code":null}])"},
      {"place_check", R"({"text":"Lund, Sweden"})", R"({"normalized":"Lund, Sweden","country_code":"SE","error":null})",
       true, "tree-2"},
      {"fact_notes", R"({"factId":10001})",
       R"([{"id":7001,"target":{"kind":"fact","id":10001},"category":"","text":"Rented rooms","private":false,)"
       R"("format":"plain"}])"},
      {"fact_notes", R"({"factId":424242})", "[]"},
      {"save_death_fact",
       R"({"input":{"owner":{"kind":"person","id":)" + husband + R"(},"tag":"DEAT","date_text":"1948"}})",
       R"({"id":10002,"relationships":[)" + couple + "]}"},
      {"save_death_fact",
       R"({"id":10002,"preserveDate":true,"input":{"owner":{"kind":"person","id":)" + wife + R"(},"tag":"DEAT"}})",
       "error: fact not found"},
      {"fastfield_values", R"({"field":"surname","prefix":" b%"})", R"(["Berg"])"},
      {"fastfield_values", R"({"field":"colour","prefix":""})", "error: unknown fastfield colour"},
      {"name_index_parts", R"({"ids":[)" + wife + R"(,999]})",
       R"([{"id":)" + wife +
           R"(,"sex":"F","given":"Anna","surname":"Berg","prefix":null,"suffix":null,"nickname":null,"title":null,)"
           R"("aka_fact":null,"alternates":[],"married_surname":"Berg"}])"},
      {"date_check", R"({"text":"  "})", R"({"normalized":null,"error":null,"notes":[]})", true, "tree-2"},
      {"date_check", R"({"text":"1 mar 1900","monthFirst":null})",
       R"({"normalized":"1 Mar 1900","error":null,"notes":[]})"},

      // Source templates.
      {"list_source_templates", "{}", R"([{"bibliography_format":")", false},
      {"source_template_categories", "{}",
       R"(["cemetery","census","church","compiled","digital","genetic","immigration","legal","military",)"
       R"("newspapers","vital-records"])"},
      {"get_source_template", R"({"sourceId":6001})",
       R"({"template_id":null,"field_values":{},"conflicts":[],"legacy":[]})"},
      {"set_source_template", R"({"sourceId":6001})", "null"},
      {"save_source_template_values", R"({"sourceId":6001,"fieldValues":{}})", "error: Choose a source template first"},
      {"create_custom_template", R"({"template":7})",
       "error: bad template: invalid type: integer `7`, expected struct SourceTemplate"},
      {"create_custom_template", R"({"template":)" + template_json + "}", R"("letter")"},
      {"format_citation", R"({"templateId":"letter","fieldValues":{"writer":"Eva"}})",
       R"({"bibliography":"Eva. Letter.","full":"Eva. Letter.","short":""})"},
      {"format_citation", R"({"templateId":"letter","fieldValues":{"writer":" "}})",
       "error: required field 'Writer' is empty"},
      {"format_citation", R"({"templateId":"none","fieldValues":{}})", "error: template 'none' not found"},
      {"set_source_template", R"({"sourceId":6001,"templateId":"letter"})", "null"},
      {"save_source_template_values", R"({"sourceId":6001,"fieldValues":{"writer":"Eva"}})", "null"},
      {"get_source_template", R"({"sourceId":6001})",
       R"({"template_id":"letter","field_values":{"writer":"Eva"},"conflicts":[],"legacy":[]})"},
      {"save_source_with_template",
       R"({"input":{"title":"Letters of Eva"},"templateId":"letter","fieldValues":{"writer":"Eva"}})", "6002"},
      {"source_bibliography", "{}",
       R"([{"source_id":6001,"template_id":"letter","category":"Private","text":"Eva. Letter."},)"
       R"({"source_id":6002,"template_id":"letter","category":"Private","text":"Eva. Letter."}])"},
      {"save_templated_citation", R"({"masterSourceId":6001,"templateId":"letter","fieldValues":{"writer":"Eva"}})",
       "9002"},
      {"save_templated_citation", R"({"masterSourceId":6001,"templateId":"none","fieldValues":{}})",
       "error: Template not found"},
      {"delete_source_template", R"({"templateId":"letter"})", "error: Only unused custom templates can be deleted"},
      {"delete_source_template", R"({"templateId":"none"})", "error: Template not found"},

      // The citation clipboard.
      {"copy_citation_data", R"({"id":9001})",
       R"({"data":{"abbreviated":null,"certainty":0,"comment":null,"extra":{"guidance":null,"include_web":false,)"
       R"("reference_note":null,"web_address":null},"footnote":null,"include_comment":false,"master_source_id":6001,)"
       R"("page_number":"12","template_generated":null,"template_values":"{}"},"tree_id":")" +
           tree_id + R"("})"},
      {"paste_citation", R"({"id":9001,"expectedTreeId":"another"})",
       "error: Copy a citation from the current tree first"},
      {"paste_citation", R"({"id":9001,"expectedTreeId":")" + tree_id + R"(","target":)" + wife_target + "}", "9003"},

      // Tags.
      {"create_tag", R"({"name":"  cherry "})", "1"},
      {"create_tag", R"({"name":"Banana","color":3})", "2"},
      {"create_tag", R"({"name":"apple"})", "3"},
      {"create_tag", R"({"name":"cherry","color":9})", "1"},
      {"create_tag", R"({"name":"   "})", "error: Tag name is required", true, "tree-2"},
      {"list_tags", "{}",
       R"([{"id":3,"name":"apple","color":null,"emphasize":false,"is_system":false},)"
       R"({"id":2,"name":"Banana","color":3,"emphasize":false,"is_system":false},)"
       R"({"id":1,"name":"cherry","color":null,"emphasize":false,"is_system":false}])"},
      {"link_tag", R"({"tagId":2,"target":)" + wife_target + "}", "null"},
      {"link_tag", R"({"tagId":2,"target":)" + wife_target + "}", "null"},
      {"link_tag", R"({"tagId":2,"target":{"kind":"person","id":999}})",
       "error: The selected record no longer exists in this tree"},
      {"tags_for", R"({"target":)" + wife_target + "}",
       R"([{"id":2,"name":"Banana","color":3,"emphasize":false,"is_system":false}])"},
      {"unlink_tag", R"({"tagId":2,"target":)" + wife_target + "}", "null"},
      {"unlink_tag", R"({"tagId":2,"target":)" + wife_target + "}", "null"},
      {"tags_for", R"({"target":)" + wife_target + "}", "[]"},

      // Windows.
      // "tree-2" has been called from, so it is registered; it shows no tree.
      {"list_windows", "{}",
       R"([{"label":"main","title":")"
       "Tree \u2014 Quorvel"
       R"(","path":)" +
           json::encode_compact(tree) +
           R"(,"current":true,"same_document":true},)"
           R"({"label":"tree-2","title":"Quorvel","path":null,"current":false,"same_document":false}])"},
      {"focus_window", R"({"label":"tree-2"})", "null"},
      {"focus_window", R"({"label":"tree-9"})", "error: tree-9 is not open"},
      {"zoom_window", R"({"label":"tree-9"})", "null"},
      {"minimize_window", "{}", "null"},
      {"close_window", "{}", "null"},
      {"close_all_windows", "{}", "null"},

      // Preferences, the tree file and the file manager.
      {"user_preferences", "{}", "{}"},
      {"set_user_preferences", R"({"values":{"view.zoom":2,"general.interface":"classic"}})", "null"},
      {"set_user_preferences", R"({"values":{"view.zoom":null}})", "null"},
      {"user_preferences", "{}", R"({"general.interface":"classic"})"},
      {"set_user_preferences", R"({"values":[1]})",
       "error: invalid args `values` for command `set_user_preferences`: invalid type: sequence, expected a map"},
      {"tree_file_info", R"({"treePath":"ignored"})", R"({"path":)" + json::encode_compact(tree) + R"(,"size":)",
       false},
      {"tree_file_info", "{}", "error: no tree is open", true, "tree-2"},
      {"document_paths", "{}",
       R"({"folder":)" + json::encode_compact(folder) + R"(,"media":)" + json::encode_compact(folder + "/media") +
           R"(,"backup":")" + folder + "/backups/Tree-",
       false},
      {"default_tree_path", R"({"name":"Holm","folder":)" + json::encode_compact(folder) + "}",
       json::encode_compact(folder + "/Holm/Holm.qvl")},
      {"reveal_path", R"({"path":"Tree.qvl"})", "error: Tree.qvl could not be found."},
      {"reveal_path", R"({"path":)" + json::encode_compact(tree) + "}", "null"},
      {"set_native_menu", R"({"menus":[]})", "false"},

      // Usage, the update question and the page's own reports.
      {"answer_update_prompt", R"({"check":false})", "null"},
      {"update_prompt_needed", "{}", "false"},
      {"answer_usage_prompt", R"({"share":"yes"})",
       "error: invalid args `share` for command `answer_usage_prompt`: invalid type: string \"yes\", expected a "
       "boolean"},
      {"answer_usage_prompt", R"({"share":false})", "null"},
      {"usage_prompt_needed", "{}", "false"},
      {"report_ui_error", R"({"message":"TypeError: x is undefined","stack":null})", "null"},
      {"report_ui_error", R"({"message":"TypeError","stack":5})",
       "error: invalid args `stack` for command `report_ui_error`: invalid type: integer `5`, expected a string"},
      {"track_ui_event", R"({"name":"opened_people"})", "null"},
      {"update_progress", "{}", "null"},
  };
  // A mismatch is recorded and the loop goes on, so one run shows all differing answers. As later
  // cases build on earlier ones, the first failure reported is the one to look at first.
  for (const Case& c : cases) {
    const std::string answer = call(c.command, c.args, c.window);
    // The prefix check prints the whole answer itself, since EXPECT_TRUE would otherwise report
    // only that the condition was false.
    if (c.whole)
      EXPECT_EQ(answer, c.answer) << c.command << " " << c.args;
    else
      EXPECT_TRUE(answer.starts_with(c.answer)) << c.command << " " << c.args << "\n  answered: " << answer;
  }
}

}  // namespace
}  // namespace qvl::app::commands::testing
