// The GEDCOM import and merge commands through the command table: answers,
// "tree-changed", the usage events, a tree left exactly as it was by every
// failure (an injected fault half-way through the import included), and two
// imports of one tree that run one after the other.
#include "qvl/app/commands/exchange/gedcom_import_commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "commands/command_test.hpp"
#include "commands/exchange/gedcom_text.hpp"
#include "qvl/store/schema/record_counts.hpp"

namespace qvl::app::commands::testing {
namespace {

using Events = std::vector<host::RecordedEvent>;
using Usage = std::vector<updates::UsageEvent>;

// Runs `import_gedcom` and `merge_gedcom` on generated GEDCOM files and compares the answer with
// what the tree, the window events and the usage events show afterwards. Failure tests take the
// tree's contents and the folder listing once the setup is finished, then expect both unchanged
// after the calls. Most tests make one call at a time; the last one queues two on a worker pool
// and looks at the results after the pool has finished.
class GedcomImportCommands : public CommandTest {
 protected:
  // Counts in the tree document itself, so a test can tell what was stored apart from what a
  // command's answer claims.
  std::int64_t persons() {
    return with_tree([](store::TreeDocument& doc) { return store::count_tree_records(doc)->persons; });
  }
};

TEST_F(GedcomImportCommands, ImportAnswersTheCountsAndAnnounces) {
  add_person("Ann", "Old");
  add_person("Bob", "Old");
  const std::string path = write("smith.ged", gedcom_text(3));
  auto answer = json::Value::parse(call("import_gedcom", text_arg("path", path)));
  EXPECT_EQ(answer["individuals"], 3);
  EXPECT_EQ(answer["families"], 1);
  EXPECT_EQ(answer["sources"], 1);
  EXPECT_EQ(answer["errors"], json::Value::array());
  // The import adds to the tree: 2 persons from before and 3 from the file make 5, while the
  // answer counts the file's 3 alone.
  EXPECT_EQ(persons(), 5);
  EXPECT_EQ(events(), Events{main_tree_changed});
  EXPECT_EQ(
      usage(),
      (Usage{{"gedcom_imported", R"({"citations":0,"errors":0,"gedcom_version":"5.5.1","how":"import","people":3})"}}));
}

TEST_F(GedcomImportCommands, MergeIsOneUndoableStepNamedAfterTheFile) {
  const std::string path = write("smith.ged", gedcom_text(3, "7.0"));
  auto answer = json::Value::parse(call("merge_gedcom", text_arg("path", path)));
  EXPECT_EQ(answer["individuals"], 3);
  // The history holds this single label, so the three persons, the family and the source went in
  // as one step. The label uses the file's name without its folder.
  EXPECT_EQ(history(), "Merge smith.ged");
  EXPECT_EQ(events(), Events{main_tree_changed});
  EXPECT_EQ(
      usage(),
      (Usage{{"gedcom_imported", R"({"citations":0,"errors":0,"gedcom_version":"7.0","how":"merge","people":3})"}}));
}

TEST_F(GedcomImportCommands, FailuresLeaveTheTreeAsItWasAndSendNoChange) {
  add_person("Ann", "Old");
  struct Case {
    std::string command;
    std::string args;
    std::string answer;
    // Calls refused for their arguments record no usage event. Once a path has been accepted, a
    // file that cannot be read is recorded as a failed import, with the version "unknown" because
    // no header was read.
    Usage usage;
  };
  const std::string missing = at("missing.ged").string();
  const std::string folder = at("folder.ged").string();
  // The folder is created before the listing is taken, so it does not count as something a failed
  // call left behind.
  fs::create_directories(folder);
  const Case cases[] = {
      {"import_gedcom",
       "{}",
       "error: invalid args `path` for command `import_gedcom`: command import_gedcom missing required key path",
       {}},
      {"merge_gedcom",
       R"({"path":5})",
       "error: invalid args `path` for command `merge_gedcom`: invalid type: integer `5`, expected a string",
       {}},
      {"import_gedcom",
       text_arg("path", missing),
       "error: cannot read " + missing + ": No such file or directory (os error 2)",
       {{"gedcom_import_failed", R"({"gedcom_version":"unknown","how":"import"})"}}},
      {"merge_gedcom",
       text_arg("path", folder),
       "error: " + folder + " is a folder, not a file",
       {{"gedcom_import_failed", R"({"gedcom_version":"unknown","how":"merge"})"}}},
  };
  const auto before = contents();
  const auto files_before = files();
  for (const Case& c : cases) {
    EXPECT_EQ(call(c.command, c.args), c.answer);
    EXPECT_EQ(events(), Events{}) << c.args;
    // Reading the events empties the record, so each case is compared with its own events only.
    EXPECT_EQ(usage(), c.usage) << c.args;
  }
  EXPECT_EQ(contents(), before);
  EXPECT_EQ(files(), files_before);
}

TEST_F(GedcomImportCommands, AFaultHalfWayLeavesTheTreeExactlyAsBefore) {
  add_person("Ann", "Old");
  // Ann is already there, so the count passes 10 when the tenth person of the file is inserted; 40
  // persons make sure that point is reached. RAISE(ABORT) undoes only the failing statement, so
  // the nine persons before it disappear only if the command rolls back its whole import.
  const std::string path = write("smith.ged", gedcom_text(40));
  // The fault strikes once the import has written a few persons, as a full
  // disk would; the connection's own trigger leaves the file's schema alone.
  exec(
      "CREATE TEMP TRIGGER injected_fault AFTER INSERT ON person "
      "WHEN (SELECT count(*) FROM person) > 10 BEGIN SELECT RAISE(ABORT, 'injected fault'); END;");
  const auto before = contents();
  const auto files_before = files();
  // Both commands run against the same trigger, and the comparison after the loop covers them
  // together: rows left by either one would show up in it.
  for (const char* command : {"import_gedcom", "merge_gedcom"}) {
    const std::string answer = call(command, text_arg("path", path));
    EXPECT_NE(answer.find("injected fault"), std::string::npos) << answer;
    EXPECT_EQ(events(), Events{});
  }
  EXPECT_EQ(contents(), before);
  EXPECT_EQ(files(), files_before);
  EXPECT_EQ(persons(), 1);
}

TEST_F(GedcomImportCommands, AWindowWithoutATreeRecordsTheFailure) {
  unload_tree();
  EXPECT_EQ(call("import_gedcom", text_arg("path", write("smith.ged", gedcom_text(3)))), "error: no tree is open");
  // The event names version 5.5.1 and not "unknown", so the file's header is read even though
  // there is no tree to import into.
  EXPECT_EQ(usage(), (Usage{{"gedcom_import_failed", R"({"gedcom_version":"5.5.1","how":"import"})"}}));
}

TEST_F(GedcomImportCommands, WithoutUsageSharingTheAnswerIsTheSameAndNothingIsSent) {
  const std::string path = write("smith.ged", gedcom_text(3));
  const std::string shared = call("import_gedcom", text_arg("path", path));
  // Consent is withdrawn between two imports of the same file, so the answers can be compared
  // directly and the first import's event is the only one left to find.
  updates::set_consent(false, false);
  EXPECT_EQ(call("import_gedcom", text_arg("path", path)), shared);
  EXPECT_EQ(usage().size(), 1u);  // only the first import's
}

TEST_F(GedcomImportCommands, TwoImportsOfOneTreeOnThePoolRunOneAfterTheOther) {
  const std::string path = write("smith.ged", gedcom_text(200));
  std::vector<Answers> answers;
  {
    WorkerPool workers;
    // Declared after `workers`, so it is destroyed first, while the workers it refers to still
    // exist.
    AsyncCommands pool(workers);
    for (int i = 0; i < 2; ++i) {
      auto [request, answered] = make_call("import_gedcom", text_arg("path", path));
      // The request is moved into the dispatcher, so this copy of the handle is what lets the test
      // read the answer later.
      answers.push_back(answered);
      // True means that the command was found and handed on, not that the import is done; the
      // answers are therefore checked after the pool has finished.
      EXPECT_TRUE(invoke_handler(std::move(request), app));
    }
    std::ostringstream waited;
    pool.finish(waited);
  }
  for (const Answers& answered : answers) {
    ASSERT_EQ(answered->size(), 1u);
    EXPECT_EQ(json::Value::parse(shown(answered->front()))["individuals"], 200);
  }
  // Both imports must be stored in full: 200 + 200 = 400, with one change event for each. An
  // import that was lost or overwritten by the other would leave fewer persons.
  EXPECT_EQ(persons(), 400);
  EXPECT_EQ(events(), (Events{main_tree_changed, main_tree_changed}));
}

}  // namespace
}  // namespace qvl::app::commands::testing
