// The self-check from the outside: mode dispatch and usage errors, the result
// lines of every mode, the scratch folders gone afterwards, and the failure
// messages and statuses of the first-person and tree-and-GEDCOM modes, met
// by changing the tree under the scenario the way a faulty layer would.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../src/smoke/smoke_modes.hpp"
#include "qvl/app/updates/build_variant.hpp"
#include "qvl/app/smoke/smoke.hpp"
#include "qvl/core/date_entry.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/people/person_edits.hpp"

namespace {

namespace fs = std::filesystem;
using qvl::app::FirstPersonSeams;
using qvl::app::FirstPersonStage;

// What one captured mode left behind. The status starts at -1, which no test expects, so a run
// that never set it cannot pass for a success.
struct SmokeRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Redirects both streams, runs the body and hands back what it printed. googletest allows one
// capturer per stream at a time, so a body must not capture again itself, and it has to return
// normally because only the two GetCaptured calls give the streams back. The text of an assertion
// that fails inside the body lands in `out` too.
template <typename Body>
SmokeRun capture(Body body) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  SmokeRun result;
  result.status = body();
  result.out = ::testing::internal::GetCapturedStdout();
  result.err = ::testing::internal::GetCapturedStderr();
  return result;
}

// Goes through the dispatcher, with the arguments as they stand after `--smoke`: neither the
// program name nor the flag is among them.
SmokeRun run(const std::vector<std::string>& arguments) {
  return capture([&] { return qvl::app::run_smoke_test(arguments); });
}

// Scratch folders of this process that are still there.
std::vector<std::string> scratch_folders_left() {
  // The dashes on both sides keep process 12 from matching a folder of process 123, since "-12-"
  // does not occur in "-123-". The blocker file further down ends in the number without a second
  // dash, so it is not counted either.
  const std::string mine = "-" + std::to_string(::getpid()) + "-";
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
    std::string name = entry.path().filename().string();
    if (name.starts_with("quorvel-smoke") && name.find(mine) != std::string::npos) left.push_back(name);
  }
  return left;
}

// Splits at newlines and counts only lines that are ended by one: "a\nb" gives just "a". Checks on
// the number of lines therefore also require the final newline.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Runs SQL straight on the tree's own connection, past the store layer, so no undo step is
// recorded by it. A failing ASSERT returns from this helper only; the scenario that called it runs
// on, with the test already marked as failed.
void exec(qvl::store::TreeDocument* doc, const char* sql) {
  ASSERT_NE(doc, nullptr);
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(doc->handle(), sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
}

// Adds a person by the ordinary edit, which also records an undo step. After the scenario's own
// person this makes two persons and an undo depth of 2, the numbers one fault case below expects.
void add_other_person(qvl::store::TreeDocument* doc) {
  ASSERT_NE(doc, nullptr);
  qvl::store::PersonInput input;
  input.names.push_back(qvl::core::new_person_name("Other", "Person"));
  ASSERT_TRUE(qvl::store::add_person_edit(*doc, input).has_value());
}

TEST(SmokeDispatch, UsageErrorsAndIdentity) {
  const std::string usage =
      "usage: quorvel --smoke self-test | quorvel --smoke first-person | quorvel --smoke gedcom-exchange | "
      "quorvel --smoke <tree.db> <file.ged>\n";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
  };
  // Mode names are matched with their exact case. "Self-Test" is therefore read as the path of a
  // tree, and the complaint is about the GEDCOM file that should follow it. Usage errors end with
  // status 2, unlike the 1 of a scenario that fails.
  const std::vector<Case> cases = {
      {{}, 2, "", usage},
      {{"Self-Test"}, 2, "", "smoke: missing gedcom path\n"},
      {{"FIRST-PERSON", ""}, 2, "", "smoke: missing gedcom path\n"},
      {{"some/tree.qvl"}, 2, "", "smoke: missing gedcom path\n"},
      {{"identity", "ignored"}, 0, qvl::app::describe_build_variant() + "\n", ""},
  };
  for (const Case& c : cases) {
    SmokeRun result = run(c.arguments);
    // The first case has no arguments, so reading element 0 without this check would be out of
    // range.
    std::string named = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_EQ(result.status, c.status) << named;
    EXPECT_EQ(result.out, c.out) << named;
    EXPECT_EQ(result.err, c.err) << named;
  }
}

// A mode name wins over the form with two paths: with a second argument present, this still runs
// the self-test and does not open a tree called "self-test".
TEST(SmokeGedcomModes, SelfTestImportsTheFixture) {
  SmokeRun result = run({"self-test", "extra arguments are ignored"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // Only the counts of the fixture are pinned, by the start of the line and by pieces from its
  // middle; the other numbers may change without breaking the test. The closing "}}" ends the
  // stats object and the object around it.
  EXPECT_TRUE(result.out.starts_with("{\"import\":{\"errors\":[],\"families\":3,\"individuals\":10,\"media\":0,"))
      << result.out;
  EXPECT_NE(result.out.find("\"stats\":{\"citations\":0,"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\"persons\":10,\"places\":"), std::string::npos) << result.out;
  EXPECT_TRUE(result.out.ends_with("}}\n"));
  EXPECT_EQ(scratch_folders_left(), std::vector<std::string>{});
}

TEST(SmokeGedcomModes, ExchangeRoundTripAgrees) {
  SmokeRun result = run({"gedcom-exchange"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The same 10 individuals and 3 families have to appear twice, in the export counts and in the
  // summary of importing that export. People lost on the way out or on the way back in would make
  // the two differ.
  EXPECT_TRUE(
      result.out.starts_with("{\"export\":{\"families\":3,\"individuals\":10},\"import\":\"GEDCOM import: 10 "
                             "individuals, 3 families, 0 sources,"))
      << result.out;
  EXPECT_NE(result.out.find("\"reimport_preview\":{\"errors\":"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\"relationships\":3,"), std::string::npos) << result.out;
  EXPECT_EQ(scratch_folders_left(), std::vector<std::string>{});
}

TEST(SmokeGedcomModes, UnusableScratchFolderIsReported) {
  // A regular file where the folder's parent should be: nothing can be made.
  fs::path blocker = fs::temp_directory_path() / ("quorvel-smoke-blocker-" + std::to_string(::getpid()));
  // The temporary stream is closed at the end of this statement, so the file is on disk before
  // either mode tries to make a folder below it.
  std::ofstream(blocker) << "x";
  // Both modes meet the same obstacle but name different steps: the self-test fails at writing its
  // fixture, the exchange at creating its folder.
  SmokeRun self_test = capture([&] { return qvl::app::smoke_self_test(blocker / "scratch"); });
  SmokeRun exchange = capture([&] { return qvl::app::smoke_gedcom_exchange(blocker / "scratch"); });
  fs::remove(blocker);
  EXPECT_EQ(self_test.status, 1);
  EXPECT_TRUE(self_test.err.starts_with("smoke: cannot write fixture: ")) << self_test.err;
  EXPECT_EQ(self_test.out, "");
  EXPECT_EQ(exchange.status, 1);
  EXPECT_TRUE(exchange.err.starts_with("smoke: cannot create temp dir: ")) << exchange.err;
  EXPECT_EQ(exchange.out, "");
}

TEST(SmokeFirstPerson, AddsReopensUndoesAndRedoes) {
  SmokeRun result = run({"first-person"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The expected dates come from the same normalizer that takes typed input, so this test follows
  // its stored form without spelling it out. Two value() calls are needed because the result holds
  // an optional date.
  const std::string birth = qvl::core::normalize_date_input("1 JAN 1870").value().value();
  const std::string death = qvl::core::normalize_date_input("ABT 1932").value().value();
  std::vector<std::string> lines = lines_of(result.out);
  // Must stop the test here, as both lines are indexed below.
  ASSERT_EQ(lines.size(), 2u) << result.out;
  // The first line covers everything up to the reopened tree. The undo depth [1,0] means one step
  // to undo and none to redo, so the step made before closing was still there after reopening.
  EXPECT_EQ(lines[0], "{\"created\":{\"birth\":\"" + birth + "\",\"death\":\"" + death +
                          "\",\"display_name\":\"Mira Vale\",\"facts\":2,\"id\":1,\"notes\":1,\"relationships\":0,"
                          "\"sex\":\"Female\"},\"empty_tree\":{\"persons\":0},\"reopened\":{\"birth\":\"" +
                          birth + "\",\"children\":0,\"death\":\"" + death +
                          "\",\"facts\":2,\"list_rows\":1,\"notes\":1,\"parents\":0,\"spouses\":0},"
                          "\"undo_depth\":[1,0]}");
  // The second line is printed once undo and redo are both done: no person remains after the undo,
  // and the redo brings back the name and the birth date.
  EXPECT_EQ(lines[1], "{\"redo\":{\"birth\":\"" + birth +
                          "\",\"kind\":\"create_person\",\"restored\":\"Mira Vale\"},\"undo\":{\"kind\":\"create_"
                          "person\",\"label\":\"Add person\",\"persons_after_undo\":0}}");
  EXPECT_EQ(scratch_folders_left(), std::vector<std::string>{});
}

TEST(SmokeFirstPerson, FaultsEndTheRunWithTheirMessage) {
  // Builds seams whose hook acts at one stage and lets the others pass. Stage and change are
  // captured by value because the seams are kept in the table and run long after this call has
  // returned.
  auto at = [](FirstPersonStage wanted, auto change) {
    FirstPersonSeams seams;
    seams.at_stage = [wanted, change](FirstPersonStage stage, const fs::path& tree, qvl::store::TreeDocument* doc) {
      if (stage == wanted) change(tree, doc);
    };
    return seams;
  };
  // The scenario first offers a person without a name and expects a refusal. A builder that
  // returns a person for any input fails that check.
  FirstPersonSeams accepts_anyone;
  accepts_anyone.build = [](const qvl::store::NewPersonFields&) { return qvl::store::NewPerson{}; };
  // Refusing everyone satisfies the nameless check, so the run gets as far as the real person and
  // stops there with this builder's text.
  FirstPersonSeams refuses_everyone;
  refuses_everyone.build = [](const qvl::store::NewPersonFields&) {
    return std::expected<qvl::store::NewPerson, std::string>(std::unexpected("no names today"));
  };
  struct Case {
    const char* what;
    FirstPersonSeams seams;
    // Expected failures end with 1. The two cases with 101 are database errors while reading
    // counts or redoing, and their messages come without the "smoke: " prefix.
    int status;
    std::string err_start;
    std::string err_end;
    // Lines already on stdout when the fault strikes: 0 up to the reopened tree, 1 once undo
    // begins, because the first result line is out by then.
    std::size_t result_lines;
  };
  // Some cases use up or displace the step the scenario counts on. Undoing in the hook leaves its
  // own undo nothing to take. Adding a person there puts a newer step on top, so the undo removes
  // that one and the created person stays. Redoing in the hook likewise empties the redo side
  // before the scenario gets to it.
  const std::vector<Case> cases = {
      {"tree path taken by a folder",
       at(FirstPersonStage::BeforeCreate,
          [](const fs::path& tree, qvl::store::TreeDocument*) { fs::create_directories(tree / "inside"); }),
       1, "smoke: create_qvl failed: ", "\n", 0},
      {"new tree not empty",
       at(FirstPersonStage::Created, [](const fs::path&, qvl::store::TreeDocument* doc) { add_other_person(doc); }), 1,
       "smoke: new tree is not empty: 1 persons\n", "", 0},
      {"nameless person accepted", accepts_anyone, 1, "smoke: nameless person was accepted\n", "", 0},
      {"person refused", refuses_everyone, 1, "smoke: build_new_person failed: no names today\n", "", 0},
      {"person insert refused",
       at(FirstPersonStage::Created,
          [](const fs::path&, qvl::store::TreeDocument* doc) {
            // RAISE(ABORT) fails the insert and passes its text on as SQLite's error message,
            // which is why the expected line ends in "database: no persons".
            exec(doc, "CREATE TRIGGER no_person BEFORE INSERT ON person BEGIN SELECT RAISE(ABORT, 'no persons'); END");
          }),
       1, "smoke: create_person_standalone failed: database: no persons\n", "", 0},
      {"second person after creation",
       at(FirstPersonStage::PersonAdded, [](const fs::path&, qvl::store::TreeDocument* doc) { add_other_person(doc); }),
       1, "smoke: unexpected state after creation: persons=2 ", " undo=2/0\n", 0},
      {"counts unreadable after creation",
       at(FirstPersonStage::PersonAdded,
          [](const fs::path&, qvl::store::TreeDocument* doc) { exec(doc, "DROP TABLE task"); }),
       101, "stats after creation: database: ", "\n", 0},
      {"file damaged while closed",
       at(FirstPersonStage::Closed,
          [](const fs::path& tree, qvl::store::TreeDocument*) {
            // Opening for both reading and writing keeps the content, so only the first 26 bytes
            // are replaced. That covers the 16-byte signature at the start of a SQLite file, and
            // the reopen can no longer recognize it.
            std::fstream file(tree, std::ios::in | std::ios::out | std::ios::binary);
            file << "not a tree document at all";
          }),
       1, "smoke: reopen failed: ", "\n", 0},
      {"another person after reopen",
       at(FirstPersonStage::Reopened, [](const fs::path&, qvl::store::TreeDocument* doc) { add_other_person(doc); }), 1,
       "smoke: reopened tree does not contain the created person\n", "", 0},
      {"nothing left to undo",
       at(FirstPersonStage::BeforeUndo,
          [](const fs::path&, qvl::store::TreeDocument* doc) { ASSERT_TRUE(qvl::store::undo_step(*doc)); }),
       1, "smoke: undo failed: ", "\n", 1},
      {"undo takes a later step",
       at(FirstPersonStage::BeforeUndo, [](const fs::path&, qvl::store::TreeDocument* doc) { add_other_person(doc); }),
       1, "smoke: person still present after undo\n", "", 1},
      {"nothing left to redo",
       at(FirstPersonStage::BeforeRedo,
          [](const fs::path&, qvl::store::TreeDocument* doc) { ASSERT_TRUE(qvl::store::redo_step(*doc)); }),
       1, "smoke: redo had nothing to redo\n", "", 1},
      {"redo refused by the tree",
       at(FirstPersonStage::BeforeRedo,
          [](const fs::path&, qvl::store::TreeDocument* doc) {
            // The same trigger as above, but set after the undo has removed the person. The redo
            // must insert that person again and is refused; set any earlier, it would have stopped
            // the creation instead.
            exec(doc, "CREATE TRIGGER no_person BEFORE INSERT ON person BEGIN SELECT RAISE(ABORT, 'no persons'); END");
          }),
       101, "redo: database: no persons", "\n", 1},
  };
  for (const Case& c : cases) {
    // Each case gets a folder of its own, so a damaged or blocked tree cannot affect the next
    // case.
    auto folder = qvl::app::smoke_temp_dir("quorvel-smoke");
    ASSERT_TRUE(folder.has_value());
    SmokeRun result = capture([&] { return qvl::app::smoke_first_person(*folder, c.seams); });
    EXPECT_EQ(result.status, c.status) << c.what << ": " << result.err;
    EXPECT_TRUE(result.err.starts_with(c.err_start)) << c.what << ": " << result.err;
    EXPECT_TRUE(result.err.ends_with(c.err_end)) << c.what << ": " << result.err;
    EXPECT_EQ(lines_of(result.err).size(), 1u) << c.what << ": " << result.err;
    EXPECT_EQ(lines_of(result.out).size(), c.result_lines) << c.what << ": " << result.out;
    // The scratch folder has to go on failing runs as well, not only after a success.
    EXPECT_FALSE(fs::exists(*folder)) << c.what;
  }
}

// Gives each test a fresh folder with a GEDCOM file of one couple. The tree is only a path at
// first, so the first run has to create it.
class SmokeTreeAndGedcom : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = qvl::app::smoke_temp_dir("quorvel-smoke-tree-test");
    ASSERT_TRUE(made.has_value());
    folder_ = *made;
    fs::create_directories(folder_);
    gedcom_ = (folder_ / "pair.ged").string();
    // Two INDI records joined by one FAM record, with no events, notes or sources. This is where
    // the 2 persons, 1 relationship and zeros elsewhere in the expected output come from. Binary
    // mode keeps the CRLF line ends as written.
    std::ofstream(gedcom_, std::ios::binary) << "0 HEAD\r\n1 GEDC\r\n2 VERS 5.5.1\r\n1 CHAR UTF-8\r\n"
                                                "0 @I1@ INDI\r\n1 NAME Ada /Reed/\r\n1 FAMS @F1@\r\n"
                                                "0 @I2@ INDI\r\n1 NAME Bo /Reed/\r\n1 FAMS @F1@\r\n"
                                                "0 @F1@ FAM\r\n1 HUSB @I2@\r\n1 WIFE @I1@\r\n0 TRLR\r\n";
    tree_ = (folder_ / "family.qvl").string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
  std::string gedcom_;
  std::string tree_;
};

TEST_F(SmokeTreeAndGedcom, CreatesThenExtendsTheTree) {
  SmokeRun first = run({tree_, gedcom_});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  // The whole line is compared, with the paths pasted in as they are. This works as long as the
  // temporary folder's path has no character that JSON would escape.
  EXPECT_EQ(first.out, "{\"export_551\":{\"families\":1,\"individuals\":2,\"path\":\"" + tree_ +
                           ".export-5.5.1.ged\"},\"export_70\":{\"families\":1,\"individuals\":2,\"path\":\"" + tree_ +
                           ".export-7.ged\"},\"import\":{\"errors\":[],\"families\":1,\"individuals\":2,\"media\":0,"
                           "\"notes\":0,\"sources\":0},\"stats\":{\"citations\":0,\"facts\":0,\"marriages\":0,"
                           "\"master_sources\":0,\"media\":0,\"notes\":0,\"persons\":2,\"places\":0,"
                           "\"relationships\":1,\"tasks\":0}}\n");
  EXPECT_TRUE(fs::exists(tree_ + ".export-5.5.1.ged"));
  EXPECT_TRUE(fs::exists(tree_ + ".export-7.ged"));

  // A second run opens the tree, imports into it again and writes both
  // exports anew at the same paths.
  SmokeRun again = run({tree_, gedcom_});
  ASSERT_EQ(again.status, 0) << again.err;
  // Importing the same file again does not merge its people with those already there: 2 + 2 gives
  // 4 persons, and 1 + 1 gives 2 families.
  EXPECT_NE(again.out.find("\"persons\":4,"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("\"export_551\":{\"families\":2,\"individuals\":4,"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("\"export_70\":{\"families\":2,\"individuals\":4,"), std::string::npos) << again.out;
}

TEST_F(SmokeTreeAndGedcom, FailedStepsAreReported) {
  // A folder at the path of the second export. An earlier export file there would be replaced, as
  // the test above shows, but a folder stops the step after the import and the first export have
  // gone through.
  fs::create_directories(tree_ + ".export-7.ged");
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string err_start;
  };
  const std::vector<Case> cases = {
      {"tree in a missing folder",
       {(folder_ / "missing" / "t.qvl").string(), gedcom_},
       "smoke: open " + (folder_ / "missing" / "t.qvl").string() + " failed: "},
      {"missing GEDCOM file", {tree_, (folder_ / "absent.ged").string()}, "smoke: import failed: "},
      {"second export blocked",
       {tree_, gedcom_},
       "smoke: export failed: cannot create " + tree_ +
           ".export-7.ged: a file with that name already exists; choose a new path"},
  };
  for (const Case& c : cases) {
    SmokeRun result = run(c.arguments);
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_TRUE(result.err.starts_with(c.err_start)) << c.what << ": " << result.err;
    EXPECT_EQ(lines_of(result.err).size(), 1u) << c.what << ": " << result.err;
    // Nothing is printed for the steps that did succeed: the result line appears only when the
    // whole run has.
    EXPECT_EQ(result.out, "") << c.what;
  }
}

}  // namespace
