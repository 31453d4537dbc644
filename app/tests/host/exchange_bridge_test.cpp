// The exchange and backup commands through the real bridge on loopback, as
// the page calls them: results, the 422 answers with their exact texts, and
// the events each window hears; while an import runs, every window's event
// stream stays open and the other windows' commands are answered. The
// in-page "check-updates" item runs the interactive update check.
#include <fstream>
#include <future>
#include <sstream>

#include "commands/exchange/gedcom_text.hpp"
#include "host/bridge_test_support.hpp"
#include "qvl/app/updates/update_flow.hpp"

namespace qvl::app::host {
namespace {

using namespace bridge_testing;
using Json = nlohmann::json;

class ExchangeBridge : public AsyncBridge {
 protected:
  // A GEDCOM file of `people` persons in the test's folder.
  fs::path gedcom(const std::string& name, int people) {
    const fs::path path = dir / name;
    std::ofstream(path) << commands::testing::gedcom_text(people);
    return path;
  }
  static Json parsed(const Answer& answer) { return Json::parse(answer.body); }
};

TEST_F(ExchangeBridge, ImportExportAndBackupsAnswerTheirWindow) {
  const auto main = open_page();
  const auto bare = open_page();
  Stream events(*this, main);
  const fs::path tree = dir / "Smith" / "Smith.qvl";
  ASSERT_EQ(call(main, "new_tree", {{"path", tree.string()}}).status, 200);

  const Answer imported = call(main, "import_gedcom", {{"path", gedcom("smith.ged", 3).string()}});
  ASSERT_EQ(imported.status, 200) << imported.body;
  EXPECT_EQ(parsed(imported)["individuals"], 3);
  EXPECT_EQ(parsed(imported)["families"], 1);
  EXPECT_TRUE(events.saw("tree-changed"));

  const Answer preview = call(main, "preview_export", {{"options", Json::object()}});
  ASSERT_EQ(preview.status, 200) << preview.body;
  EXPECT_EQ(parsed(preview)["individuals"], 3);
  EXPECT_EQ(parsed(preview)["path"], "");
  const fs::path exported = dir / "out" / "smith.ged";
  const Answer written = call(main, "export_gedcom", {{"path", exported.string()}, {"version", "7"}});
  ASSERT_EQ(written.status, 200) << written.body;
  EXPECT_EQ(parsed(written)["path"], exported.string());
  std::stringstream text;
  text << std::ifstream(exported).rdbuf();
  EXPECT_NE(text.str().find("2 VERS 7.0"), std::string::npos);

  const fs::path archive = dir / "Smith.qvlb";
  const Answer backed_up = call(main, "backup_create", {{"outPath", archive.string()}, {"includeMedia", true}});
  ASSERT_EQ(backed_up.status, 200) << backed_up.body;
  EXPECT_EQ(parsed(backed_up)["format"], "quorvel-backup");
  const Answer status = call(main, "backup_status");
  ASSERT_EQ(status.status, 200) << status.body;
  EXPECT_EQ(parsed(status)["last"]["kind"], "manual");
  EXPECT_EQ(parsed(status)["last"]["path"], archive.string());

  const fs::path restored = dir / "Restored" / "Smith.qvl";
  const Answer restore =
      call(bare, "backup_restore",
           {{"backupPath", archive.string()}, {"destTreePath", restored.string()}, {"includeMedia", true}});
  ASSERT_EQ(restore.status, 200) << restore.body;
  EXPECT_EQ(parsed(restore)["tree_file"], parsed(backed_up)["tree_file"]);
  const Answer shown = call(bare, "tree_info");
  EXPECT_EQ(parsed(shown)["path"], restored.string());
  EXPECT_EQ(parsed(shown)["stats"]["persons"], 3);

  // Refusals travel as 422 with the command's own text.
  struct Refusal {
    const OpenedWindow* window;
    std::string command;
    Json args;
    std::string text;
  };
  const OpenedWindow fresh = open_page();
  const std::vector<Refusal> refusals = {
      {&main, "import_gedcom", Json::object(),
       "invalid args `path` for command `import_gedcom`: command import_gedcom missing required key path"},
      {&main,
       "import_gedcom",
       {{"path", (dir / "gone.ged").string()}},
       "cannot read " + (dir / "gone.ged").string() + ": No such file or directory (os error 2)"},
      {&main, "preview_export", Json::object(),
       "invalid args `options` for command `preview_export`: command preview_export missing required key options"},
      {&main,
       "export_gedcom",
       {{"path", exported.string()}, {"version", "7"}},
       "cannot create " + exported.string() + ": a file with that name already exists; choose a new path"},
      {&main,
       "backup_create",
       {{"outPath", archive.string()}},
       "invalid args `includeMedia` for command `backup_create`: command backup_create missing required key "
       "includeMedia"},
      {&main,
       "backup_create",
       {{"outPath", archive.string()}, {"includeMedia", false}},
       "Choose a new backup path: " + archive.string() + " already exists"},
      {&bare,
       "backup_restore",
       {{"backupPath", archive.string()}, {"destTreePath", restored.string()}, {"includeMedia", false}},
       "Restore destination exists. Choose a new .qvl path."},
      {&fresh, "preview_export", {{"options", Json::object()}}, "no tree is open"},
      {&fresh, "backup_status", Json::object(), "no tree is open"},
  };
  for (const Refusal& refusal : refusals) {
    const Answer answer = call(*refusal.window, refusal.command, refusal.args);
    EXPECT_EQ(answer.status, 422) << refusal.command << " " << refusal.args.dump();
    EXPECT_EQ(answer.body, Json(refusal.text).dump()) << refusal.command;
  }
}

TEST_F(ExchangeBridge, DuringAnImportEveryStreamStaysOpenAndOtherWindowsAreAnswered) {
  const auto importing = open_page();
  const auto other = open_page();
  Stream importing_events(*this, importing);
  Stream other_events(*this, other);
  ASSERT_EQ(call(importing, "new_tree", {{"path", (dir / "Big.qvl").string()}}).status, 200);
  ASSERT_EQ(call(other, "new_tree", {{"path", (dir / "Other.qvl").string()}}).status, 200);
  const fs::path big = gedcom("big.ged", 1500);
  // What the other window heard before the import.
  host->emit_to(other.label, "before-import", "null");
  ASSERT_TRUE(other_events.saw("before-import"));
  const std::size_t other_before = other_events.seen().size();

  auto import = std::async(std::launch::async, [&] {
    return call(importing, "import_gedcom", {{"path", big.string()}});
  });
  std::this_thread::sleep_for(300ms);
  // The other window's commands go on; both streams hear what is sent.
  const Answer info = call(other, "tree_info");
  EXPECT_EQ(info.status, 200) << info.body;
  host->emit_to(other.label, "menu-command", R"({"window":"other"})");
  host->emit_to(importing.label, "update-progress", "null");
  EXPECT_TRUE(other_events.saw("menu-command"));
  EXPECT_TRUE(importing_events.saw("update-progress"));
  EXPECT_EQ(import.wait_for(0s), std::future_status::timeout) << "the import ended before the checks ran";

  const Answer done = import.get();
  ASSERT_EQ(done.status, 200) << done.body;
  EXPECT_EQ(parsed(done)["individuals"], 1500);
  EXPECT_TRUE(eventually([&] {
    return importing_events.seen().find("event: tree-changed\ndata: {\"windows\":[\"" + importing.label + "\"]}") !=
           std::string::npos;
  })) << importing_events.seen();
  // Every window hears of the change, which names only the importing one.
  EXPECT_TRUE(other_events.saw("tree-changed"));
  EXPECT_EQ(other_events.seen().find("\"windows\":[\"" + other.label, other_before), std::string::npos);
}

TEST_F(ExchangeBridge, TheCheckUpdatesMenuItemRunsTheInteractiveCheck) {
  const auto main = open_page();
  Stream events(*this, main);
  const updates::UpdateEnvironment before = updates::update_environment();
  updates::UpdateEnvironment environment;
  environment.updater = {"https://127.0.0.1:9/latest.json", "", "0.5.0", {}, {}};
  updates::set_update_environment(environment);

  dialogs->push("ok");
  EXPECT_EQ(choose_menu_item(main, "check-updates"), 204);
  EXPECT_TRUE(eventually([&] { return !dialogs->messages().empty(); }));
  EXPECT_EQ(dialogs->messages(), (std::vector<std::string>{"Software Update: Quorvel could not check for updates.\n\n"
                                                           "Updater does not have a public key set."}));
  // Any other item goes to the page as a command; this one did not.
  EXPECT_EQ(choose_menu_item(main, "file-open"), 204);
  EXPECT_TRUE(events.saw("menu-command"));
  EXPECT_EQ(events.seen().find("check-updates"), std::string::npos);
  updates::set_update_environment(before);
}

}  // namespace
}  // namespace qvl::app::host
