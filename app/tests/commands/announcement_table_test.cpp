// What each command announces, held against the manifest: a successful
// call through the command table on a scratch tree sends exactly the events
// its manifest entry lists (the "tree-changed" of the calling window for a
// change of its tree), and a command whose entry lists none sends nothing.
// The commands the desktop would have to answer are named with the reason;
// the others the table does not call yet are printed, so the gap is
// visible.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/manifest_rows.hpp"
#include "commands/command_test.hpp"
#include "qvl/json/value.hpp"
#include "qvl/store/families/child_link.hpp"
#include "qvl/store/families/relationship.hpp"

namespace qvl::app::commands::testing {
namespace {

// Runs the program's commands one after another on one small family tree and compares the events
// each call leaves with the manifest's list. The fixture stocks the tree with a couple, their
// child, an unrelated man and rows with fixed ids, so payloads can be written as text. In the
// table test each payload passes through filled(), which looks up ids that exist only since an
// earlier call, and then expect_announced(), which makes the call and compares. The calls share
// one tree, so their order is part of the test. The second test walks the manifest itself instead
// of a table.
class Announcements : public CommandTest {
 protected:
  // The base fixture has to be set up first, since everything below writes into the tree and the
  // folder it provides. The events this setup causes are dropped at the end, so the first call of
  // a test is not charged with them.
  void SetUp() override {
    CommandTest::SetUp();
    father_ = add_person("Nils", "Berg", "M");
    mother_ = add_person("Anna", "Berg", "F", "1 Mar 1900");
    child_ = add_person("Eva", "Berg", "F");
    // Has no family link at the start. The table uses this person as the duplicate in a merge
    // preview, as a new spouse and as a child who is given parents, which all need somebody
    // outside the couple.
    loner_ = add_person("Per", "Holm", "M");
    with_tree([&](store::TreeDocument& doc) {
      auto couple = store::find_or_create_couple(doc, father_, mother_);
      // A failed assertion here leaves only the lambda, not SetUp. couple_ then stays 0 and the
      // later calls on the couple fail as well, so look at the first failure.
      ASSERT_TRUE(couple);
      couple_ = *couple;
      ASSERT_TRUE(store::add_child_link(doc, couple_, child_, "birth"));
    });
    // The ids are written out so that the payloads can name the rows directly: 5001 and 5002 are
    // places, 6001 and 6002 sources, 9001 a citation of source 6001. Only the mother's id is
    // spliced in, because add_person hands it out at run time. Rows come after the rows they refer
    // to, as citation 9001 does after source 6001.
    exec(
        "INSERT INTO place(id, name) VALUES (5001, 'Lund');"
        "INSERT INTO place(id, name) VALUES (5002, 'Lund, Sweden');"
        "INSERT INTO master_source(id, title) VALUES (6001, 'Parish register');"
        "INSERT INTO master_source(id, title) VALUES (6002, 'Census');"
        "INSERT INTO note(id, target_kind, target_id, text) VALUES (7001, 'person', " +
        std::to_string(mother_) +
        ", 'A note');"
        "INSERT INTO repository(id, name) VALUES (8001, 'Archive'), (8002, 'Old archive');"
        "INSERT INTO citation(id, master_source_id) VALUES (9001, 6001);"
        "INSERT INTO fact(id, target_kind, target_id, tag, date_text) VALUES (10001, 'person', " +
        std::to_string(mother_) +
        ", 'RESI', '1920');"
        "INSERT INTO media_item(id, file_name, guid, caption) VALUES (14001, 'media/farm.jpg', 'gm1', 'Farm'),"
        " (14002, 'media/gone.jpg', 'gm2', 'Gone');");
    // Gives media item 14001 a real file at the path its row names, for the calls that read the
    // file.
    write("media/farm.jpg", "JPEGDATA");
    // Item 14002 names media/gone.jpg, which is not written. The file lies in found/ under the
    // same name instead, which gives the two repair commands something to find.
    write("found/gone.jpg", "FOUND");
    // A stored spouse position the spouse order will rewrite.
    exec("UPDATE relationship SET order2 = 5 WHERE id = " + std::to_string(couple_));
    // Moves the application's data folder below the scratch directory, so that what commands store
    // there stays within this test's files.
    app::testing::with_app_data(state, [&](app_data::AppDataState& data) { data.data_folder = dir / "data"; });
    (void)events();
  }

  // The events of one call held against what the manifest lists for it.
  void expect_announced(const ManifestCommand& command, const std::string& payload) {
    // One failing row among well over a hundred would be hard to place without the command and its
    // filled payload in the message.
    SCOPED_TRACE(command.name + " " + payload);
    const std::string answer = call(command.name, payload);
    // An error answer ends only this helper, not the test that called it. The events of a failed
    // call are not compared, since the manifest's list is held against successful calls. The table
    // loop goes on with its next row, so one failure can bring others that relied on its change.
    ASSERT_FALSE(answer.starts_with("error: ")) << answer;
    // Read straight after the call and before the next one. The comparison relies on each reading
    // giving only what was sent since the one before, so no call may go by without its events
    // being taken.
    const auto sent = events();
    std::vector<std::string> names;
    for (const auto& event : sent) names.push_back(event.event);
    // Compares whole sequences, so order and repeats count: a command that lists "tree-changed"
    // once and sends it twice fails here, and so does one that sends the right events in another
    // order.
    EXPECT_EQ(names, command.events);
    for (const auto& event : sent)
      if (event.event == "tree-changed") {
        // Compares the entire event and not just its name. A "tree-changed" meant for another
        // window would pass the check above but fail here, because the calls are made from the
        // main window.
        EXPECT_EQ(event, main_tree_changed);
      }
  }

  // The payload with each "{table}" replaced by the newest id of that
  // table, and each "{table.column}" by the largest value of that column.
  std::string filled(std::string payload) {
    // Each opening brace is tried in turn, the payload's own JSON braces included. In
    // {"tagId":{tag},...} the brace at 0 pairs with the first closing one and yields "tagId":{tag,
    // which is no name because of its quotes. The brace at 9 then yields tag. After a replacement
    // the search goes on one character further, which is enough because the inserted text starts
    // where the brace was and holds no brace.
    for (std::size_t open = payload.find('{'); open != std::string::npos; open = payload.find('{', open + 1)) {
      const std::size_t close = payload.find('}', open);
      std::string table = payload.substr(open + 1, close - open - 1);
      // Lets through only lower-case letters, underscores and dots, which keeps pieces of JSON out
      // of the SQL below. The test for an empty name is needed because all_of holds for an empty
      // range, and the payload {} gives exactly that.
      if (table.empty() || !std::ranges::all_of(table, [](char c) { return std::islower(c) || c == '_' || c == '.'; }))
        continue;
      std::string column = "id";
      // Splits a name such as op_history.seq into the table op_history and the column seq. The
      // column must be copied before resize cuts it off the table name. Without a dot the column
      // stays id.
      if (const std::size_t dot = table.find('.'); dot != std::string::npos) {
        column = table.substr(dot + 1);
        table.resize(dot);
      }
      // A template's own placeholders ("{writer}") name no table.
      if (rows("SELECT name FROM sqlite_master WHERE type='table' AND name='" + table + "'").empty()) continue;
      // Takes the largest value as the newest record, which holds as long as new rows get higher
      // ids than the existing ones. A fixed row with a high id therefore counts too:
      // {master_source} is at least 6002 while that row exists.
      payload.replace(open, close - open + 1, rows("SELECT MAX(" + column + ") FROM " + table));
    }
    return payload;
  }

  // The answer of a read whose result the next call is made from.
  json::Value answer_of(const std::string& command, const std::string& payload) {
    const std::string answer = call(command, payload);
    // Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. The
    // caller still gets a value after a failure and has to check it where it matters.
    EXPECT_FALSE(answer.starts_with("error: ")) << command << ": " << answer;
    return json::Value::parse(answer, nullptr, false);
  }

  // The JSON form of a person as target or owner, for example {"kind":"person","id":7}. It is
  // spliced into larger payloads without quotes, since it is an object and not a string.
  std::string person(std::int64_t id) const { return R"({"kind":"person","id":)" + std::to_string(id) + "}"; }

  // All ids are 0 until SetUp fills them. They are read from the tree rather than assumed, so the
  // payloads do not depend on how person ids are numbered.
  std::int64_t father_ = 0, mother_ = 0, child_ = 0, loner_ = 0, couple_ = 0;
};

// The commands no unit test can call: they hand a path or an address to
// the desktop, which would open a window outside the test.
const std::map<std::string, std::string> not_callable = {
    {"reveal_path", "shows the path in the desktop's file manager"},
    {"open_web_link", "opens the address in the desktop's browser"},
    {"open_web_search", "opens the address in the desktop's browser"},
};

// Works in three steps: prepare arguments that must come from the program itself, run the table in
// order, then print which commands neither this table nor the bare calls cover.
TEST_F(Announcements, EveryCalledCommandSendsWhatItsEntryLists) {
  std::map<std::string, ManifestCommand> by_name;
  // Keyed by name for the lookups below. The map is sorted, so the list of unchecked commands
  // printed at the end comes out in a stable alphabetical order.
  for (auto& command : manifest_commands()) by_name.emplace(command.name, command);
  const std::string mother = std::to_string(mother_), child = std::to_string(child_);
  const std::string couple = std::to_string(couple_), loner = std::to_string(loner_);
  const std::string father = std::to_string(father_);
  const std::string folder = dir.path().string();
  const std::string mother_target = person(mother_);
  std::string pdf_bytes;
  // Writes the bytes as a JSON array of numbers, the form in which the payload carries binary
  // data: "%PDF" begins [37,80,68,70. The opening bracket is added with the first byte and a comma
  // before each later one.
  for (unsigned char byte : std::string_view("%PDF-1.4\n%%EOF\n"))
    pdf_bytes += (pdf_bytes.empty() ? "[" : ",") + std::to_string(byte);
  pdf_bytes += "]";
  std::string png_bytes;
  // The unsigned type matters here: the first byte, 0x89, must appear as 137. As a signed char it
  // would become a negative number, which is no byte value.
  for (unsigned char byte : std::string_view("\x89PNG\r\n\x1a\nchart"))
    png_bytes += (png_bytes.empty() ? "[" : ",") + std::to_string(byte);
  png_bytes += "]";

  // Arguments taken from what the program itself proposes or copies, read
  // before the first change, as the front end would.
  const std::string tree_id = answer_of("copy_citation_data", R"({"id":9001})")["tree_id"].dump();
  // Only rows with a proposal are applied, as the front end sends them.
  json::Value resolutions = json::Value::array();
  // Reads the proposals while places 5001 and 5002 are as SetUp left them. The chosen rows are
  // handed back unchanged, so the apply call gets them in the form the preview produced.
  for (const json::Value& row : answer_of("place_resolution_preview", "{}"))
    if (!row["standardized"].is_null()) resolutions.push_back(row);
  // Without a row the apply call would have nothing to change, and its announcement could not be
  // checked. Stopping here names the cause instead of a missing event much later.
  ASSERT_FALSE(resolutions.empty());
  // Looks in found/ only, where the file missing for item 14002 lies. The preview inside the table
  // searches the whole scratch folder instead and its answer is not used.
  json::Value repairs = answer_of("media_repair_preview", R"({"folder":")" + folder + R"(/found"})");
  ASSERT_TRUE(repairs.is_array() && !repairs.empty()) << repairs.dump();
  // The preview's rows go back to media_repair_batch with each one marked as picked, which stands
  // for the user ticking every proposal.
  for (json::Value& repair : repairs) repair["chosen"] = true;
  const std::string letter_template =
      R"({"id":"letter","name":"Letter","category":"correspondence","bibliography_format":"{writer}. Letter.",)"
      R"("fields":[{"key":"writer","label":"Writer","field_type":"text","required":true}]})";
  const std::string scrap_template =
      R"({"id":"scrap","name":"Scrap","category":"other","bibliography_format":"{title}.","fields":[]})";

  // Calls in an order in which each is valid; reads in between, which
  // announce nothing. "{tag}" and the like name the newest record of that
  // kind when the call is made.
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
      {"notes_for", R"({"target":)" + mother_target + "}"},
      {"attachment_counts", R"({"target":)" + mother_target + "}"},
      {"tools_relationship", R"({"first":)" + mother + R"(,"second":)" + child + "}"},
      {"merge_preview", R"({"keep":)" + mother + R"(,"duplicate":)" + loner + "}"},
      {"existing_persons", R"({"ids":[)" + mother + ",999999]}"},
      {"resolve_targets", R"({"targets":[)" + mother_target + "]}"},
      {"person_portraits", R"({"personIds":[)" + mother + "]}"},
      {"name_index_parts", R"({"ids":[)" + mother + "]}"},
      {"date_check", R"({"text":"1 Mar 1900"})"},
      {"place_check", R"({"text":"Lund"})"},
      {"tools_soundex", R"({"name":"Berg"})"},
      {"tools_date_difference", R"({"first":"1900","second":"1950"})"},
      {"tools_date_from_age", R"({"date":"1900","years":30,"direction":"birth"})"},
      {"tags_for", R"({"target":)" + mother_target + "}"},
      {"target_citations", R"({"target":)" + mother_target + "}"},
      {"citations_for", R"({"target":)" + mother_target + "}"},
      {"citation_usage", R"({"id":9001})"},
      {"copy_citation_data", R"({"id":9001})"},
      {"source_citations", R"({"sourceId":6001})"},
      {"get_source_template", R"({"sourceId":6001})"},
      {"get_record_note", R"({"kind":"master_source","id":6001})"},
      {"fact_notes", R"({"factId":10001})"},
      {"person_usage", R"({"id":)" + mother + "}"},
      {"place_authority", R"({"id":5001})"},
      {"place_usage", R"({"id":5001})"},
      {"place_usage_scope", R"({"ids":[5001]})"},
      {"place_suggestions", R"({"query":"Lu"})"},
      {"local_place_search", R"({"query":"Lund"})"},
      {"historical_events_within", R"({"from":1800,"to":1950})"},
      {"fastfield_values", R"({"field":"surname","prefix":"B"})"},
      {"change_log", R"({"limit":10,"offset":0})"},
      {"list_web_links", R"({"target":)" + mother_target + "}"},
      {"media_usage", R"({"id":14001})"},
      {"media_repair_preview", R"({"folder":")" + folder + R"("})"},
      {"evaluate_person_filter", R"({"conditions":[{"kind":"all","include":true}]})"},
      {"convert_names_preview", R"({"case":"upper"})"},
      {"find_replace_preview", R"({"request":{"find":"Berg","replace":"Borg","fields":["surname"]}})"},
      {"spell_check_scan", R"({"areas":["notes"]})"},
      {"report_supplement", R"({"parts":[]})"},
      {"find_individual_candidates", R"({"property":"NAME"})"},
      {"media_file", R"({"id":14001})"},
      {"media_preview", R"({"id":14001})"},
      {"format_citation",
       R"({"templateId":"grave-marker","fieldValues":{"person":"Anna Berg","cemetery_place":"Lund"}})"},
      {"backup_create", R"({"outPath":")" + folder + R"(/backups/b.qvlb","includeMedia":false})"},
      {"backup_info", R"({"path":")" + folder + R"(/backups/b.qvlb"})"},
      {"chart_export_png", R"({"path":")" + folder + R"(/chart.png","bytes":)" + png_bytes + "}"},
      {"spell_check_change", R"({"field":"note","id":7001,"start":2,"end":6,"word":"note","replacement":"notice"})"},
      {"place_resolution_apply", R"({"rows":)" + resolutions.dump() + "}"},
      {"media_repair_batch", R"({"rows":)" + repairs.dump() + "}"},
      {"media_repair", R"({"id":14002,"sourcePath":")" + folder + R"(/found/gone.jpg"})"},
      {"media_save_presentation",
       R"({"input":{"id":14001,"categories":["Farm"],"edits":{"rotation":90,"left":0,"top":0,"right":0,"bottom":0}}})"},
      {"set_spouse_order", R"({"personId":)" + mother + R"(,"relationshipIds":[)" + couple + "]}"},
      {"paste_citation", R"({"id":9001,"expectedTreeId":)" + tree_id + R"(,"target":)" + mother_target + "}"},
      {"default_tree_path", R"({"name":"New tree","folder":")" + folder + R"("})"},
      {"export_path_exists", R"({"path":")" + folder + R"(/none.pdf"})"},
      {"ui_setting_set", R"({"name":"sidebar","value":"open"})"},
      {"ui_setting_get", R"({"name":"sidebar"})"},
      {"set_user_preferences", R"({"values":{"view.zoom":2}})"},
      {"set_launch_preferences", R"({"preferences":{"check_for_updates":false}})"},
      {"answer_usage_prompt", R"({"share":false})"},
      {"answer_update_prompt", R"({"check":false})"},
      {"track_ui_event", R"({"name":"opened_people"})"},
      {"report_ui_error", R"({"message":"TypeError: x is undefined"})"},
      {"set_native_menu", R"({"menus":[{"label":"File","items":[]}]})"},
      {"focus_window", R"({"label":"main"})"},
      {"report_export_csv", R"({"path":")" + folder + R"(/people.csv","csv":"name\nAnna\n"})"},
      {"chart_export",
       R"({"path":")" + folder + R"(/chart.svg","svg":"<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>"})"},
      {"list_windows", "{}"},
      {"spell_suggestions", R"({"text":"teh farm","start":0,"end":3})"},
      {"spell_learn", R"({"word":"Quorvelish"})"},
      {"report_export_pdf", R"({"path":")" + folder + R"(/report.pdf","bytes":)" + pdf_bytes + "}"},
      {"save_person",
       R"({"id":)" + father +
           R"(,"input":{"names":[{"given":"Nils Olof","surname":"Berg","preferred":true}],"sex":"Male"}})"},
      {"create_person", R"({"given":"Ida","surname":"Holm","sex":"F"})"},
      {"create_person_quick", R"({"given":"Olaf","surname":"Holm","sex":"M"})"},
      {"create_place", R"({"name":"Uppsala"})"},
      {"create_tag", R"({"name":"Emigrants"})"},
      {"link_tag", R"({"tagId":{tag},"target":)" + mother_target + "}"},
      {"unlink_tag", R"({"tagId":{tag},"target":)" + mother_target + "}"},
      {"create_task", R"({"text":"Find the ship"})"},
      {"update_task", R"({"id":{task},"text":"Find the ship's list"})"},
      {"delete_task", R"({"id":{task}})"},
      {"save_web_link", R"({"target":)" + mother_target + R"(,"title":"Parish","url":"https://example.org/lund"})"},
      {"delete_web_link", R"({"id":{web_link}})"},
      {"update_note", R"({"id":7001,"text":"Born at the farm"})"},
      {"add_note", R"({"target":)" + mother_target + R"(,"text":"Moved to Lund"})"},
      {"set_record_note", R"({"kind":"master_source","id":6001,"text":"Kept at the church"})"},
      {"add_fact", R"({"input":{"owner":)" + mother_target + R"(,"tag":"DEAT","date_text":"1950"}})"},
      {"update_fact", R"({"id":10001,"input":{"owner":)" + mother_target + R"(,"tag":"RESI","date_text":"1921"}})"},
      {"set_preferred_fact", R"({"id":10001})"},
      {"save_death_fact", R"({"input":{"owner":)" + person(father_) + R"(,"tag":"DEAT","date_text":"1948"}})"},
      {"delete_fact", R"({"id":10001})"},
      {"save_fact_type", R"({"input":{"name":"Voyage","class":"person_event"}})"},
      {"delete_fact_type", R"({"tag":"_VOYAGE"})"},
      {"save_historical_event", R"({"input":{"name":"The great frost","start_year":1908}})"},
      {"delete_historical_event", R"({"id":{historical_event}})"},
      {"create_master_source", R"({"input":{"title":"Letters"}})"},
      {"save_source", R"({"id":6001,"input":{"title":"Parish register of Lund"}})"},
      {"create_custom_template", R"({"template":)" + letter_template + "}"},
      {"create_custom_template", R"({"template":)" + scrap_template + "}"},
      {"delete_source_template", R"({"templateId":"scrap"})"},
      {"set_source_template", R"({"sourceId":6001,"templateId":"letter"})"},
      {"save_source_template_values", R"({"sourceId":6001,"fieldValues":{"writer":"Anna"}})"},
      {"save_source_with_template",
       R"({"input":{"title":"Letters of Per"},"templateId":"letter","fieldValues":{"writer":"Per"}})"},
      {"save_templated_citation", R"({"masterSourceId":6001,"templateId":"letter","fieldValues":{"writer":"Anna"}})"},
      {"create_citation", R"({"input":{"master_source_id":6001,"page_number":"12"}})"},
      {"save_citation", R"({"id":9001,"input":{"master_source_id":6001,"page_number":"13"}})"},
      {"save_citation_extra", R"({"id":9001,"extra":{"web_address":"https://example.org/page"}})"},
      {"link_citation", R"({"id":9001,"target":)" + mother_target + R"(,"certainty":2})"},
      {"unlink_citation", R"({"id":9001,"target":)" + mother_target + "}"},
      {"save_repository", R"({"input":{"id":0,"name":"Town archive"}})"},
      {"replace_repository", R"({"id":8002,"with":8001})"},
      {"delete_repository", R"({"id":8001})"},
      {"set_reference_options", R"({"options":{"individual":{"enabled":true}}})"},
      {"save_place", R"({"input":{"id":5001,"name":"Lund, Skane"}})"},
      {"locate_places", R"({"places":[{"id":5001,"name":"Lund, Skane","latitude":55.7,"longitude":13.2}]})"},
      {"media_link", R"({"id":14001,"target":)" + mother_target + "}"},
      {"set_person_portrait", R"({"personId":)" + mother + R"(,"mediaId":14001})"},
      {"media_remove_link", R"({"mediaId":14001,"target":)" + mother_target + "}"},
      {"save_media", R"({"id":14001,"caption":"The farm","private":false})"},
      {"set_color_code",
       R"({"personId":)" + mother + R"(,"scheme":"person","colors":["red"],"includeDescendants":false})"},
      {"set_smart_filters", R"({"filters":[{"name":"All"}],"label":""})"},
      {"update_relationship", R"({"id":)" + couple + R"(,"status":"married"})"},
      {"update_child_link", R"({"childId":)" + child + R"(,"relationshipId":)" + couple + R"(,"childOrder":2})"},
      {"mark_parent_nature_reviewed", R"({"childId":)" + child + R"(,"relationshipId":)" + couple + "}"},
      {"convert_names_apply", R"({"case":"upper"})"},
      {"find_replace_apply", R"({"request":{"find":"BERG","replace":"Borg","fields":["surname"]}})"},
      {"set_privatized", R"({"on":true})"},
      {"set_privatized", R"({"on":false})"},
      {"undo", "{}"},
      {"redo", "{}"},
      {"clear_all_colors", "{}"},
      {"sort_children_apply", "{}"},
      {"remove_child_link", R"({"childId":)" + child + R"(,"relationshipId":)" + couple + "}"},
      {"add_child_to_relationship", R"({"relationshipId":)" + couple + R"(,"childId":)" + child + "}"},
      {"link_spouse", R"({"personId":)" + loner + R"(,"status":"married"})"},
      {"delete_relationship", R"({"id":{relationship}})"},
      {"set_parents", R"({"childId":)" + loner + R"(,"fatherId":)" + father + "}"},
      {"merge_places", R"({"keep":5001,"duplicate":5002})"},
      {"unmerge_places", R"({"seq":{op_history.seq}})"},
      {"merge_places", R"({"keep":5001,"duplicate":5002})"},
      {"replace_source", R"({"id":6002,"with":6001})"},
      {"delete_citation", R"({"id":9001})"},
      {"delete_source", R"({"id":{master_source}})"},
      {"delete_note", R"({"id":7001})"},
      {"merge_persons", R"({"keep":)" + mother + R"(,"duplicate":{person}})"},
      {"delete_person", R"({"id":{person}})"},
      {"attach_relative",
       R"({"request":{"person_id":)" + loner +
           R"(,"role":"child","first":{"name":"Nils Berg","sex":"M"},"nature":"birth","status":""}})"},
      {"manage_relationships_list", R"({"group":"couple","relType":"couple"})"},
      {"manage_relationships_apply",
       R"({"keys":[{"kind":"couple","relationship_id":)" + couple + R"(}],"relType":"partner"})"},
      {"force_delete_person", R"({"id":)" + loner + "}"},
      {"delete_place", R"({"id":5001})"},
      {"save_tree", "{}"},
      {"compact_file", "{}"},
      {"new_tree", R"({"path":")" + folder + R"(/Second.qvl"})"},
      {"open_tree", R"({"path":")" + tree_path().string() + R"("})"},
      {"remove_recent_tree", R"({"path":")" + folder + R"(/Second.qvl"})"},
      {"clear_recent_trees", "{}"},
      {"minimize_window", "{}"},
      {"zoom_window", "{}"},
      {"close_tree", "{}"},
      {"close_window", "{}"},
      {"close_all_windows", "{}"},
  };
  // Names, not calls, are collected: merge_places and set_privatized stand in the table twice and
  // count once. The set is compared with the manifest after the loop.
  std::set<std::string> called;
  for (const auto& [name, payload] : calls) {
    // A misspelt or removed command ends the whole test here with its name, before at() below
    // could throw. Later rows build on earlier ones, so going on would make little sense.
    ASSERT_TRUE(by_name.contains(name)) << name;
    // The payload is filled just before its call and not when the table is built. So {task} in
    // delete_task finds the row that create_task added two calls earlier, and {op_history.seq} in
    // unmerge_places finds the entry of the merge directly before it. A call placed between such
    // pairs that adds a row to the same table changes which record is meant.
    expect_announced(by_name.at(name), filled(payload));
    called.insert(name);
  }

  // Bare calls of the commands without arguments count as well: the test
  // below holds them to sending nothing.
  std::ostringstream not_called;
  for (const auto& [name, command] : by_name) {
    // Bare means callable with {} and expected to send nothing. Optional arguments do not matter;
    // a single required one takes the command out of this group.
    const bool bare = command.events.empty() &&
                      std::ranges::none_of(command.args, [](const auto& a) { return a.presence == "required"; });
    // A command is listed only if no reason excuses it: it is not asynchronous, has no row in the
    // table, does not qualify for a bare call and is not among those that need the desktop.
    if (command.kind != "async" && !called.contains(name) && !bare && !not_callable.contains(name))
      not_called << ' ' << name;
  }
  // Only printed, never asserted. A new command without a row in the table shows up in the output
  // but does not fail the test.
  std::cout << "Announcements not checked by a call:" << not_called.str() << '\n';
}

// A command whose entry lists no event sends none, whatever its answer:
// every such command without required arguments called bare on the tree.
TEST_F(Announcements, CommandsThatListNoEventSendNone) {
  // Commands that would reach outside the scratch tree and test host.
  const std::set<std::string> outside = {"clear_recent_trees", "remove_recent_tree"};
  std::size_t calls = 0;
  // The calls run in the manifest's order on one and the same tree, so a command may find the
  // state that an earlier one left.
  for (const ManifestCommand& command : manifest_commands()) {
    // Passes over commands that run on a worker, those not marked as built, those that do list
    // events and the two named above.
    if (command.kind == "async" || !command.built || !command.events.empty() || outside.contains(command.name))
      continue;
    // The same condition that decides on bare commands in the test above, the other way round.
    // Change both together, or a command could be left out of the printed list without being
    // called here.
    const bool needs_arguments =
        std::ranges::any_of(command.args, [](const auto& a) { return a.presence == "required"; });
    if (needs_arguments) continue;
    // Names the command in a failure, as the check below compares only an empty list and would not
    // tell which call sent something.
    SCOPED_TRACE(command.name);
    (void)call(command.name, "{}");
    // Holds for error answers too: a command that refuses the empty payload must be just as
    // silent. Because the events are read after each call, a stray one is blamed on the command
    // that sent it.
    EXPECT_TRUE(events().empty());
    ++calls;
  }
  // Guards against an empty pass. If the conditions above began to skip nearly everything, for
  // example after a change to the manifest's fields, the loop would succeed without testing
  // anything.
  EXPECT_GT(calls, 40u);
}

}  // namespace
}  // namespace qvl::app::commands::testing
