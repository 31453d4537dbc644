// The exchange and backup commands through the real bridge on loopback, as
// the page calls them: results, the 422 answers with their exact texts, and
// the events each window hears; while an import runs, every window's event
// stream stays open and the other windows' commands are answered. The
// update check, from the page or the in-page "check-updates" item, asks a
// local release server and tells the user what it found.
#include <fstream>
#include <future>
#include <sstream>

#include "commands/command_test.hpp"
#include "commands/exchange/gedcom_text.hpp"
#include "host/bridge_test_support.hpp"
#include "qvl/app/updates/update_flow.hpp"
#include "updates/loopback_https_server.hpp"
#include "updates/release_signing.hpp"

namespace qvl::app::host {
namespace {

using namespace bridge_testing;
using Json = nlohmann::json;

// Adds to the bridge fixture what these tests share: input files of a known size, parsed answers,
// and a wait for a change event that names one exact window.
class ExchangeBridge : public AsyncBridge {
 protected:
  // A GEDCOM file of `people` persons in the test's folder.
  fs::path gedcom(const std::string& name, int people) {
    const fs::path path = dir / name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a command can read it.
    std::ofstream(path) << commands::testing::gedcom_text(people);
    return path;
  }
  // Parsing throws on a body that is not JSON, which is why the tests mostly assert the status
  // first and print the body when it is wrong.
  static Json parsed(const Answer& answer) { return Json::parse(answer.body); }

  // Whether the window's stream hears "tree-changed" naming only `window`
  // after the first `mark` characters it had received.
  static bool heard_change_after(Stream& events, std::size_t mark, const OpenedWindow& window) {
    // Events arrive on their own time, so the text is polled. Searching from `mark` keeps an
    // earlier change from matching, and the closing "]}" right after the label rules out an event
    // that names a second window. Take the mark before the call that should cause the event.
    return eventually([&] {
      return events.seen().find("event: tree-changed\ndata: {\"windows\":[\"" + window.label + "\"]}", mark) !=
             std::string::npos;
    });
  }
};

// Usage sharing switched on for one test, each event kept.
class SharedUsage {
 public:
  // The client and the consent are set through free functions and outlive this object unless they
  // are undone. The recorder already exists here, because member initializers run before the
  // constructor's body.
  SharedUsage() {
    updates::register_usage_client("A-EU-0000000001", sent_);
    updates::set_consent(true, false);
  }
  // Undone in reverse order: consent goes off while a client is still registered, and only then is
  // the client removed. Without this, later tests in the same process would go on recording.
  ~SharedUsage() {
    updates::set_consent(false, false);
    updates::register_usage_client("", nullptr);
  }
  // A copy's destructor would switch sharing off while the original is still in use.
  SharedUsage(const SharedUsage&) = delete;
  SharedUsage& operator=(const SharedUsage&) = delete;
  // The events sent since the last look.
  std::vector<updates::UsageEvent> take() const { return sent_->take(); }

 private:
  std::shared_ptr<commands::testing::RecordingUsageClient> sent_ =
      std::make_shared<commands::testing::RecordingUsageClient>();
};

using Usage = std::vector<updates::UsageEvent>;

// The steps build on each other: the three imported persons are exported, backed up and restored
// into the second window, and the refusals at the end rely on the files that these steps leave
// behind.
TEST_F(ExchangeBridge, ImportExportAndBackupsAnswerTheirWindow) {
  const auto main = open_page();
  const auto bare = open_page();
  // The stream is opened before the first command, so that it is already listening when the tree
  // changes.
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
  // A preview writes no file, so its path is empty.
  EXPECT_EQ(parsed(preview)["path"], "");
  // This test does not create the "out" folder; the export has to do so.
  const fs::path exported = dir / "out" / "smith.ged";
  const Answer written = call(main, "export_gedcom", {{"path", exported.string()}, {"version", "7"}});
  ASSERT_EQ(written.status, 200) << written.body;
  EXPECT_EQ(parsed(written)["path"], exported.string());
  std::stringstream text;
  text << std::ifstream(exported).rdbuf();
  // The short version "7" in the request becomes "7.0" in the file's header.
  EXPECT_NE(text.str().find("2 VERS 7.0"), std::string::npos);

  const fs::path archive = dir / "Smith.qvlb";
  const Answer backed_up = call(main, "backup_create", {{"outPath", archive.string()}, {"includeMedia", true}});
  ASSERT_EQ(backed_up.status, 200) << backed_up.body;
  EXPECT_EQ(parsed(backed_up)["format"], "quorvel-backup");
  const Answer status = call(main, "backup_status");
  ASSERT_EQ(status.status, 200) << status.body;
  // A backup asked for with backup_create counts as "manual"; the automatic ones report the kind
  // "auto".
  EXPECT_EQ(parsed(status)["last"]["kind"], "manual");
  EXPECT_EQ(parsed(status)["last"]["path"], archive.string());

  const fs::path restored = dir / "Restored" / "Smith.qvl";
  // The restore is called from the window that has no tree yet, and tree_info then shows the
  // restored tree in that same window.
  const Answer restore =
      call(bare, "backup_restore",
           {{"backupPath", archive.string()}, {"destTreePath", restored.string()}, {"includeMedia", true}});
  ASSERT_EQ(restore.status, 200) << restore.body;
  EXPECT_EQ(parsed(restore)["tree_file"], parsed(backed_up)["tree_file"]);
  const Answer shown = call(bare, "tree_info");
  EXPECT_EQ(parsed(shown)["path"], restored.string());
  // The count of three persons has now survived the import, the archive and the restore.
  EXPECT_EQ(parsed(shown)["stats"]["persons"], 3);

  // Refusals travel as 422 with the command's own text.
  struct Refusal {
    const OpenedWindow* window;
    std::string command;
    Json args;
    std::string text;
  };
  // `bare` holds the restored tree by now, so the "no tree is open" cases need another new window.
  const OpenedWindow fresh = open_page();
  // The "already exists" cases work because `exported`, `archive` and `restored` were written
  // above. The cases with a missing key show that arguments are checked by name, and that the text
  // names both the key and the command.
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
    // The body is the text as a JSON string, so the expected text goes through dump() as well, to
    // get the same quotes and escapes.
    EXPECT_EQ(answer.body, Json(refusal.text).dump()) << refusal.command;
  }
}

// Through the bridge: a body that is no JSON is refused by a command that
// takes no arguments too, and undoes nothing; a path with a NUL reaches no
// file, neither the backup nor an export that may overwrite.
TEST_F(ExchangeBridge, MalformedBodiesAndPathsWithANulAreRefusedAndTouchNothing) {
  const auto main = open_page();
  ASSERT_EQ(call(main, "new_tree", {{"path", (dir / "Lund" / "Lund.qvl").string()}}).status, 200);
  ASSERT_EQ(call(main, "create_person_quick", {{"given", "Ada"}, {"surname", "Lund"}, {"sex", "F"}}).status, 200);
  // Sends the body exactly as given, which a call taking Json arguments cannot do when the body is
  // broken. The cookie and the window token are sent along so that the request reaches the
  // command. Without a response the status is 0, which no expected status matches.
  auto raw = [&](const std::string& command, const std::string& body) {
    httplib::Client own("127.0.0.1", host->port());
    auto result = own.Post(("/ipc/" + command).c_str(), {{"Cookie", cookie}, {"Quorvel-Window", main.token}}, body,
                           "application/json");
    return result ? Answer{result->status, result->body} : Answer{0, "no answer"};
  };
  const std::string depth = call(main, "history_depth").body;
  // There must be an edit to undo, or the unchanged depth checked below would prove nothing.
  ASSERT_NE(depth, "[0,0]");
  const Answer undone = raw("undo", "{this is not json");
  EXPECT_EQ(undone.status, 422);
  // The text has to give the position of the parse error; the column itself is left open.
  EXPECT_NE(undone.body.find(" at line 1 column "), std::string::npos) << undone.body;
  EXPECT_EQ(call(main, "history_depth").body, depth) << "the edit is still there to undo";

  // This is the file that the paths below would name if they were cut off at their NUL, as a C
  // string is. Any write that got through would destroy its content.
  const fs::path named = dir / "a";
  std::ofstream(named) << "keep me";
  // The length 6 counts the NUL and the five characters of "b.zip". Without it the string would
  // end at the NUL and nothing would be appended.
  const std::string with_nul = named.string() + std::string("\0b.zip", 6);
  // The two exports ask to overwrite, so the rule against existing files cannot be what protects
  // `named`. The key differs because the error has to name the argument as the command spells it:
  // "outPath" for the backup, "path" for the others.
  const struct {
    std::string command;
    Json args;
    std::string key;
  } calls[] = {
      {"backup_create", {{"outPath", with_nul}, {"includeMedia", false}}, "outPath"},
      {"chart_export", {{"path", with_nul}, {"svg", "<svg/>"}, {"overwrite", true}}, "path"},
      {"report_export_csv", {{"path", with_nul}, {"csv", "a,b"}, {"overwrite", true}}, "path"},
  };
  for (const auto& c : calls) {
    const Answer answer = call(main, c.command, c.args);
    EXPECT_EQ(answer.status, 422) << c.command;
    EXPECT_EQ(answer.body, Json("invalid args `" + c.key + "` for command `" + c.command +
                                "`: a path cannot contain a NUL character")
                               .dump());
  }
  // Read again after all the calls, so a write by any one of them would show.
  std::ifstream in(named);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
}

// Follows one source file through merge, preview, create and execute. The window's tree changes on
// the way: the merge goes into Berg, the create switches the window to Smith, and the execute adds
// to Smith.
TEST_F(ExchangeBridge, MergeAndMigrationsAnswerWithTheirResultsEventsAndUsage) {
  const SharedUsage usage;
  const auto main = open_page();
  Stream events(*this, main);
  ASSERT_EQ(call(main, "new_tree", {{"path", (dir / "Berg" / "Berg.qvl").string()}}).status, 200);
  const fs::path smith = gedcom("smith.ged", 3);
  // Drops whatever has been recorded so far, so that the next look holds only what the merge sent.
  usage.take();

  // The mark is moved forward before each command that changes a tree, because this window has
  // already heard a change event of the same wording.
  std::size_t mark = events.seen().size();
  const Answer merged = call(main, "merge_gedcom", {{"path", smith.string()}});
  ASSERT_EQ(merged.status, 200) << merged.body;
  EXPECT_EQ(parsed(merged)["individuals"], 3);
  EXPECT_TRUE(heard_change_after(events, mark, main));
  // The event's properties are compared as exact JSON text with the keys in alphabetical order, so
  // an added or renamed property fails here.
  EXPECT_EQ(usage.take(), (Usage{{"gedcom_imported", R"({"citations":0,"errors":0,"gedcom_version":"5.5.1",)"
                                                     R"("how":"merge","people":3})"}}));

  const Answer preview = call(main, "migration_preview", {{"path", smith.string()}});
  ASSERT_EQ(preview.status, 200) << preview.body;
  EXPECT_EQ(parsed(preview)["readable"], true);
  const std::string sha256 = parsed(preview)["sha256"];
  // A SHA-256 hash is 32 bytes, written as 64 hex digits. migration_create gets it back below as
  // proof that the file is still the one that was previewed.
  EXPECT_EQ(sha256.size(), 64u);
  const fs::path ftm = dir / "smith.ftm";
  // The content is only the opening text of an SQLite file, not a database. The preview still
  // answers, with "readable" false, instead of refusing.
  backup::testing::write_file(ftm, "SQLite format 3");
  EXPECT_EQ(parsed(call(main, "migration_preview", {{"path", ftm.string()}}))["readable"], false);
  // Two previews ran since the last look, but only the rejected file left an event: a preview of a
  // readable file records nothing.
  EXPECT_EQ(usage.take(), (Usage{{"ftm_file_rejected", R"({"kind":"tree"})"}}));

  // The new tree is built aside and then shown in the calling window.
  const fs::path created = dir / "Smith" / "Smith.qvl";
  mark = events.seen().size();
  const Answer create = call(main, "migration_create",
                             {{"path", smith.string()}, {"destPath", created.string()}, {"expectedSha256", sha256}});
  ASSERT_EQ(create.status, 200) << create.body;
  EXPECT_EQ(parsed(create)["tree"]["path"], created.string());
  EXPECT_EQ(parsed(create)["report"]["import"]["individuals"], 3);
  EXPECT_TRUE(heard_change_after(events, mark, main));
  // The window that showed Berg now shows the new tree.
  EXPECT_EQ(parsed(call(main, "tree_info"))["path"], created.string());
  EXPECT_EQ(usage.take(), (Usage{{"gedcom_imported", R"({"citations":0,"errors":0,"gedcom_version":"5.5.1",)"
                                                     R"("how":"new_tree","people":3})"}}));

  mark = events.seen().size();
  const Answer executed = call(main, "migration_execute", {{"path", smith.string()}});
  ASSERT_EQ(executed.status, 200) << executed.body;
  // Only the start of the message is fixed; what follows the counts is left open.
  EXPECT_TRUE(parsed(executed)["message"].get<std::string>().starts_with("GEDCOM import: 3 individuals, 1 families"))
      << executed.body;
  EXPECT_TRUE(heard_change_after(events, mark, main));
  // The create brought in three persons and the execute adds the same three again: 3 + 3 = 6.
  // Persons that are already in the tree are not matched up.
  EXPECT_EQ(parsed(call(main, "tree_info"))["stats"]["persons"], 6);

  // Refusals travel as 422 with the command's own text; a refused
  // migration records its failure.
  const OpenedWindow fresh = open_page();
  struct Refusal {
    const OpenedWindow* window;
    std::string command;
    Json args;
    std::string text;
    // The events this refusal should record; empty when it should record none.
    Usage usage;
  };
  // A refused merge or create records a failure event, except when the arguments are already
  // invalid; a refused preview or execute records nothing. The two creates fail for separate
  // reasons: the first has the right hash but a destination that exists, the second a free
  // destination but a hash that is not the preview's.
  const std::vector<Refusal> refusals = {
      {&main,
       "merge_gedcom",
       {{"path", 5}},
       "invalid args `path` for command `merge_gedcom`: invalid type: integer `5`, expected a string",
       {}},
      {&fresh,
       "merge_gedcom",
       {{"path", smith.string()}},
       "no tree is open",
       {{"gedcom_import_failed", R"({"gedcom_version":"5.5.1","how":"merge"})"}}},
      {&main,
       "migration_preview",
       {{"path", (dir / "gone.ged").string()}},
       "io: No such file or directory (os error 2)",
       {}},
      {&main,
       "migration_create",
       {{"path", smith.string()}, {"destPath", created.string()}, {"expectedSha256", sha256}},
       "unsupported format: Destination already exists. Choose a new .qvl path.",
       {{"gedcom_import_failed", R"({"gedcom_version":"5.5.1","how":"new_tree"})"}}},
      {&main,
       "migration_create",
       {{"path", smith.string()}, {"destPath", (dir / "New.qvl").string()}, {"expectedSha256", std::string(64, '0')}},
       "unsupported format: Source changed since preview. Preview it again.",
       {{"gedcom_import_failed", R"({"gedcom_version":"5.5.1","how":"new_tree"})"}}},
      {&fresh, "migration_execute", {{"path", smith.string()}}, "no tree is open", {}},
  };
  // One mark serves the whole loop, since none of the refusals may announce a change.
  mark = events.seen().size();
  for (const Refusal& refusal : refusals) {
    const Answer answer = call(*refusal.window, refusal.command, refusal.args);
    EXPECT_EQ(answer.status, 422) << refusal.command << " " << refusal.args.dump();
    EXPECT_EQ(answer.body, Json(refusal.text).dump()) << refusal.command;
    // Each look empties the record, so a case is compared with its own events only. It also has to
    // run for the cases that expect none.
    EXPECT_EQ(usage.take(), refusal.usage) << refusal.command;
  }
  // The create refused for its hash must not leave a tree at its free destination.
  EXPECT_FALSE(fs::exists(dir / "New.qvl"));
  EXPECT_EQ(events.seen().find("event: tree-changed", mark), std::string::npos);
}

TEST_F(ExchangeBridge, ArchiveInfoAndAutomaticBackupsAnswerTheirWindow) {
  const auto main = open_page();
  const fs::path tree = dir / "Berg" / "Berg.qvl";
  ASSERT_EQ(call(main, "new_tree", {{"path", tree.string()}}).status, 200);
  // The app data is set directly, with a data folder for the backups to rely on and the automatic
  // ones switched off. An explicit auto_backup_now has to work in spite of that preference; only
  // the tick obeys it.
  app::testing::with_app_data(state, [&](app_data::AppDataState& data) {
    data.data_folder = dir / "appdata";
    data.user_prefs.insert_or_assign("backup.auto", false);
  });

  const Answer now = call(main, "auto_backup_now");
  ASSERT_EQ(now.status, 200) << now.body;
  EXPECT_EQ(parsed(now)["ok"], true);
  EXPECT_EQ(parsed(now)["kind"], "auto");
  // The kind is "auto" although the user asked for it; the reason "now" tells it apart.
  EXPECT_EQ(parsed(now)["reason"], "now");
  const std::string backup = parsed(now)["path"];
  // The file goes into a "backups" folder beside the tree, not into the app data folder.
  EXPECT_TRUE(backup.starts_with((dir / "Berg" / "backups").string())) << backup;
  // The listing holds exactly this one path, so the call made a single backup.
  EXPECT_EQ(parsed(call(main, "backup_status"))["auto_backups"], Json::array({backup}));
  // Automatic backups are off, so nothing is due.
  const Answer tick = call(main, "auto_backup_tick");
  EXPECT_EQ(tick.status, 200);
  EXPECT_EQ(tick.body, "null");

  // The listing needs no tree.
  const OpenedWindow fresh = open_page();
  const Answer info = call(fresh, "archive_info", {{"path", backup}});
  ASSERT_EQ(info.status, 200) << info.body;
  EXPECT_GE(parsed(info)["entry_count"], 1);
  // The count has to agree with the entries that are listed, so the listing is not cut short.
  EXPECT_EQ(parsed(info)["entry_count"], parsed(info)["entries"].size());
  EXPECT_EQ(parsed(info)["notes"], Json::array());

  // The name ends in .zip but the content is plain text, so the refusal has to come from reading
  // the file.
  const fs::path text = dir / "text.zip";
  backup::testing::write_file(text, "plain text");
  struct Refusal {
    const OpenedWindow* window;
    std::string command;
    Json args;
    std::string text;
  };
  const std::vector<Refusal> refusals = {
      {&main, "archive_info", {{"path", text.string()}}, "not a ZIP archive (missing end-of-central-directory)"},
      {&main, "archive_info", Json::object(),
       "invalid args `path` for command `archive_info`: command archive_info missing required key path"},
      {&fresh, "auto_backup_now", Json::object(), "no tree is open"},
      {&fresh, "auto_backup_tick", Json::object(), "no tree is open"},
  };
  for (const Refusal& refusal : refusals) {
    const Answer answer = call(*refusal.window, refusal.command, refusal.args);
    EXPECT_EQ(answer.status, 422) << refusal.command << " " << refusal.args.dump();
    EXPECT_EQ(answer.body, Json(refusal.text).dump()) << refusal.command;
  }
  // Without a data folder an explicit backup is refused, while the tick still answers null,
  // because nothing is due.
  app::testing::with_app_data(state, [](app_data::AppDataState& data) { data.data_folder.reset(); });
  EXPECT_EQ(call(main, "auto_backup_now").body, Json("App data folder unavailable").dump());
  EXPECT_EQ(call(main, "auto_backup_tick").body, "null");
}

// An import runs on one thread while this one talks to the host, so a host that served one request
// at a time would fail here.
TEST_F(ExchangeBridge, DuringAnImportEveryStreamStaysOpenAndOtherWindowsAreAnswered) {
  const auto importing = open_page();
  const auto other = open_page();
  Stream importing_events(*this, importing);
  Stream other_events(*this, other);
  ASSERT_EQ(call(importing, "new_tree", {{"path", (dir / "Big.qvl").string()}}).status, 200);
  ASSERT_EQ(call(other, "new_tree", {{"path", (dir / "Other.qvl").string()}}).status, 200);
  // Large enough that the import outlasts the checks on a quiet, fast
  // machine too: 1,500 persons were imported before the checks began.
  constexpr int persons = 15000;
  const fs::path big = gedcom("big.ged", persons);
  // What the other window heard before the import.
  host->emit_to(other.label, "before-import", "null");
  // Waiting for the marker means that everything sent to this window earlier, the event for its
  // own new tree included, lies before `other_before`. The last check can then look only at what
  // came after.
  ASSERT_TRUE(other_events.saw("before-import"));
  const std::size_t other_before = other_events.seen().size();

  // The call blocks until the import is answered, so it needs a thread of its own. Without the
  // async policy the library could put it off until get(), and the import would not overlap the
  // checks at all.
  auto import = std::async(std::launch::async, [&] {
    return call(importing, "import_gedcom", {{"path", big.string()}});
  });
  // Gives the import time to reach the host and begin.
  std::this_thread::sleep_for(300ms);
  // The other window's commands go on; both streams hear what is sent.
  const Answer info = call(other, "tree_info");
  EXPECT_EQ(info.status, 200) << info.body;
  // Events are sent from here to both windows in the middle of the import: their arrival shows
  // that neither stream was closed or held back.
  host->emit_to(other.label, "menu-command", R"({"window":"other"})");
  host->emit_to(importing.label, "update-progress", "null");
  EXPECT_TRUE(other_events.saw("menu-command"));
  EXPECT_TRUE(importing_events.saw("update-progress"));
  // Asks without waiting whether the import is still running. Had it ended, the checks above would
  // have passed without showing anything about a busy host.
  EXPECT_EQ(import.wait_for(0s), std::future_status::timeout) << "the import ended before the checks ran";

  const Answer done = import.get();
  ASSERT_EQ(done.status, 200) << done.body;
  EXPECT_EQ(parsed(done)["individuals"], persons);
  // The event may reach the stream after the command's answer, so it is waited for.
  EXPECT_TRUE(eventually([&] {
    return importing_events.seen().find("event: tree-changed\ndata: {\"windows\":[\"" + importing.label + "\"]}") !=
           std::string::npos;
  })) << importing_events.seen();
  // Every window hears of the change, which names only the importing one.
  EXPECT_TRUE(other_events.saw("tree-changed"));
  EXPECT_EQ(other_events.seen().find("\"windows\":[\"" + other.label, other_before), std::string::npos);
}

// The update check against a release server of the test's own on loopback,
// as the updater's endpoint setting names it.
class UpdateCheckBridge : public ExchangeBridge {
 protected:
  // The routes are added before the server starts. "/none" answers 204, meaning no newer release,
  // "/broken" fails with 500, and "/newer" offers 0.6.0 to a program that says it is 0.5.0.
  void SetUp() override {
    ExchangeBridge::SetUp();
    server.routes().Get("/none", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    server.routes().Get("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    // The release description is put together on each request, and so after the server has
    // started, when its address is known. No route is added for /package.deb, because the one test
    // that is offered this release declines it.
    server.routes().Get("/newer", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"version":"0.6.0","notes":"Faster charts.","pub_date":"2026-01-01T00:00:00Z",)"
                      R"("platforms":{"linux-x86_64-deb":)"
                      R"({"url":")" +
                          server.url("/package.deb") + R"(","signature":")" +
                          signer.sign("package", "timestamp:1767225600\tfile:quorvel_0.6.0_amd64.deb") + R"("}}})",
                      "application/json");
    });
    server.start();
  }
  // The environment outlives the fixture unless it is put back, and its launcher holds a pointer
  // to this fixture. Left in place, it would point to a destroyed object in the next test.
  void TearDown() override {
    updates::set_update_environment(before);
    ExchangeBridge::TearDown();
  }
  // Replaces the whole update environment, so nothing carries over from an earlier path. The key
  // belongs to the signer used by "/newer", and both the check and the download trust the test
  // server's own certificate, which no system store knows.
  void point_at(std::string_view path) {
    updates::UpdateEnvironment environment;
    environment.updater = {server.url(path), signer.public_key_setting(), "0.5.0", {}, {}};
    environment.updater.check_options.ca_file = server.trust_file();
    environment.updater.download_options.ca_file = server.trust_file();
    // Takes the place of starting an installer: it only counts the call and reports success, so no
    // command is run.
    environment.launcher = [this](const std::vector<std::string>&) -> std::expected<void, std::string> {
      ++installs;
      return {};
    };
    updates::set_update_environment(environment);
  }

  // Read when the fixture is constructed, before point_at can change it, so that TearDown has the
  // original to restore.
  const updates::UpdateEnvironment before = updates::update_environment();
  updates::testing::ReleaseSigner signer;
  // The certificate is made in the base class's folder, which exists by now and outlives the
  // server, because bases are constructed before members and destroyed after them.
  updates::testing::LoopbackHttps server{updates::testing::make_test_certificate(dir.path())};
  int installs = 0;
};

TEST_F(UpdateCheckBridge, TheCommandTellsTheUserWhatTheReleaseServerSaid) {
  const auto main = open_page();
  Stream events(*this, main);
  struct Case {
    std::string path;
    std::string answer;   // the user's button
    std::string message;  // the start of what the user was shown
  };
  const std::vector<Case> cases = {
      {"/none", "ok", "Software Update: Quorvel 0.5.0 is the latest version."},
      {"/broken", "ok",
       "Software Update: Quorvel could not check for updates.\n\nCould not fetch a valid release JSON from the remote"},
      {"/newer", "cancel", "Software Update: Quorvel 0.6.0 is available. You have 0.5.0.\n\nFaster charts."},
  };
  // The command shows its dialog while the call is running, so the answer has to be queued first.
  // The page gets 200 and null in every case, even when the server fails: the outcome is told to
  // the user, not to the page.
  for (const Case& c : cases) {
    point_at(c.path);
    dialogs->push(c.answer);
    const std::size_t shown = dialogs->messages().size();
    const Answer answer = call(main, "check_for_updates");
    EXPECT_EQ(answer.status, 200) << c.path;
    EXPECT_EQ(answer.body, "null") << c.path;
    // Exactly one more message per check: neither silence nor a second dialog is accepted.
    ASSERT_EQ(dialogs->messages().size(), shown + 1) << c.path;
    EXPECT_TRUE(dialogs->messages().back().starts_with(c.message)) << dialogs->messages().back();
  }
  // "Later" downloads and installs nothing.
  EXPECT_EQ(installs, 0);
  // No download progress was sent to the window either.
  EXPECT_EQ(events.seen().find("update-progress"), std::string::npos);
}

TEST_F(UpdateCheckBridge, TheCheckUpdatesMenuItemRunsTheInteractiveCheck) {
  const auto main = open_page();
  Stream events(*this, main);
  point_at("/none");
  dialogs->push("ok");
  // 204 only says that the choice was accepted.
  EXPECT_EQ(choose_menu_item(main, "check-updates"), 204);
  // The check may still be running when the menu request is answered, so its message is waited
  // for.
  EXPECT_TRUE(eventually([&] { return !dialogs->messages().empty(); }));
  EXPECT_EQ(dialogs->messages(), (std::vector<std::string>{"Software Update: Quorvel 0.5.0 is the latest version."}));
  // Any other item goes to the page as a command; this one did not.
  EXPECT_EQ(choose_menu_item(main, "file-open"), 204);
  EXPECT_TRUE(events.saw("menu-command"));
  // The event for "file-open" also serves as a marker: once it has arrived, an event sent earlier
  // for "check-updates" would already be in the text.
  EXPECT_EQ(events.seen().find("check-updates"), std::string::npos);
}

}  // namespace
}  // namespace qvl::app::host
