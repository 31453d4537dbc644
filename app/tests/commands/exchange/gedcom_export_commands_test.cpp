// The GEDCOM export commands through the command table: the preview writes
// nothing, the version text chooses 7.0 or 5.5.1, an export never replaces
// a file (the tree's own file included), and the usage event follows a
// written file only.
#include "qvl/app/commands/exchange/gedcom_export_commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/command_test.hpp"

namespace qvl::app::commands::testing {
namespace {

using Events = std::vector<host::RecordedEvent>;
using Usage = std::vector<updates::UsageEvent>;

// Runs `preview_export` and `export_gedcom` against a tree of two persons and checks four things:
// the answer text, the files in the test's folder, the window events and the usage events. Where
// nothing may be written, a test lists the folder after its own files are in place and compares
// that listing after the calls. Reading the usage events also empties them, so a check covers just
// the calls made since the previous one.
class GedcomExportCommands : public CommandTest {
 protected:
  // The counts of 2 in the answers and usage events below rest on these two persons.
  void SetUp() override {
    CommandTest::SetUp();
    add_person("Ann", "Smith", "F", "1820");
    add_person("Bob", "Smith", "M", "1822");
  }

  // `options` is JSON text and is parsed before it goes into the arguments, so the command
  // receives an object and not a quoted string. An empty text leaves the key out altogether, which
  // is a different case from sending null.
  std::string export_call(const fs::path& path, const std::string& version, const std::string& options = "") {
    json::Value args{{"path", path.string()}, {"version", version}};
    if (!options.empty()) args["options"] = json::Value::parse(options);
    return call("export_gedcom", json::encode_compact(args));
  }
};

TEST_F(GedcomExportCommands, PreviewCountsWithoutWritingAFile) {
  const auto files_before = files();
  const std::string first = call("preview_export", R"({"options":{}})");
  auto answer = json::Value::parse(first);
  EXPECT_EQ(answer["individuals"], 2);
  EXPECT_EQ(answer["path"], "");
  // An empty array is taken like an empty object: both give the same answer as no options at all.
  EXPECT_EQ(call("preview_export", R"({"options":[]})"), first);
  // The first 16 characters end right after the digit, so this compares the count alone. Limiting
  // the scope to one person id brings it from 2 down to 1.
  EXPECT_EQ(call("preview_export", R"({"options":{"scope":{"people":[1]}}})").substr(0, 16), R"({"individuals":1)");
  // The preview insists on the `options` key, while `export_gedcom` accepts a call without it.
  EXPECT_EQ(call("preview_export", "{}"),
            "error: invalid args `options` for command `preview_export`: command preview_export missing required key "
            "options");
  EXPECT_EQ(files(), files_before);
  EXPECT_EQ(events(), Events{});
  EXPECT_EQ(usage(), Usage{});
}

TEST_F(GedcomExportCommands, TheVersionTextChoosesTheGedcomVersion) {
  struct Case {
    std::string version;
    std::string written;  // the header's version line
  };
  const Case cases[] = {{"7.0", "2 VERS 7.0"}, {"7", "2 VERS 7.0"}, {"5.5.1", "2 VERS 5.5.1"}};
  int n = 0;
  for (const Case& c : cases) {
    // Each case needs a path of its own, out1.ged to out3.ged, because an export refuses a file
    // that already exists.
    const fs::path out = at("out" + std::to_string(++n) + ".ged");
    auto answer = json::Value::parse(export_call(out, c.version));
    EXPECT_EQ(answer["path"], out.string());
    EXPECT_EQ(answer["individuals"], 2);
    EXPECT_NE(backup::testing::read_file(out).find(c.written), std::string::npos) << c.version;
    // The usage event carries the version that was written, not the text that was asked for: "7"
    // is reported as "7.0".
    const std::string shown = c.written == "2 VERS 7.0" ? "7.0" : "5.5.1";
    EXPECT_EQ(usage(), (Usage{{"gedcom_exported", R"({"gedcom_version":")" + shown + R"(","people":2})"}}))
        << c.version;
  }
  EXPECT_EQ(events(), Events{});
}

TEST_F(GedcomExportCommands, AVersionTheScreenDoesNotOfferIsRefusedAndWritesNothing) {
  const auto files_before = files();
  // The text has to match as a whole: a leading space, an extra ".0" or the shortened "5.5" is
  // enough for a refusal. The cases can share one path because none of them creates the file.
  for (const std::string version : {"7.0.0", "", " 7.0", "9.9", "seven", "5.5"}) {
    EXPECT_EQ(export_call(at("refused.ged"), version), "error: GEDCOM version must be one of: 5.5.1, 7.0.") << version;
  }
  EXPECT_EQ(files(), files_before);
  EXPECT_EQ(usage(), Usage{});
}

// What the user exports to share is not made private: the umask decides.
TEST_F(GedcomExportCommands, AnExportKeepsTheUmask) {
  // The umask belongs to the whole process, so it is put back before the first assertion; a
  // failing ASSERT leaves the test at once and would otherwise carry 022 into later tests.
  const mode_t umask_before = ::umask(022);
  const fs::path out = at("shared.ged");
  const std::string answer = export_call(out, "7.0");
  ::umask(umask_before);
  ASSERT_FALSE(answer.starts_with("error: ")) << answer;
  struct stat info {};
  ASSERT_EQ(::stat(out.c_str(), &info), 0);
  // 0666 with the bits of umask 022 removed is 0644; a file created as private would show 0600
  // here.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(GedcomExportCommands, OptionsAreOptionalAndAMissingFolderIsMade) {
  // Neither `exports` nor `new` exists yet, so the export has to create two levels of folders.
  const fs::path out = at("exports/new/smith.ged");
  EXPECT_EQ(json::Value::parse(export_call(out, "5.5.1"))["individuals"], 2);
  EXPECT_TRUE(fs::exists(out));
  // An explicit null for `options` counts as leaving it out.
  EXPECT_EQ(
      json::Value::parse(call("export_gedcom", json::encode_compact(json::Value{{"path", at("b.ged").string()},
                                                                                {"version", "7"},
                                                                                {"options", nullptr}})))["individuals"],
      2);
}

TEST_F(GedcomExportCommands, RefusalsWriteNothingAndRecordNothing) {
  const std::string existing = write("taken.ged", "keep me");
  const std::string own = (tree_path()).string();
  // Another name of the same file is the same file, by device and inode.
  const std::string alias = at("alias.qvl").string();
  fs::create_symlink(own, alias);
  struct Case {
    std::string args;
    std::string answer;
  };
  // The cases also fix the order of the checks. A missing version is reported although the path is
  // already taken, and the tree's own file, which exists too, gets the more specific "file being
  // exported" answer instead of "already exists".
  const Case cases[] = {
      {R"({"path":5})",
       "error: invalid args `path` for command `export_gedcom`: invalid type: integer `5`, expected a string"},
      {text_arg("path", existing),
       "error: invalid args `version` for command `export_gedcom`: command export_gedcom missing required key "
       "version"},
      {json::encode_compact(json::Value{{"path", existing}, {"version", "7.0"}}),
       "error: cannot create " + existing + ": a file with that name already exists; choose a new path"},
      {json::encode_compact(json::Value{{"path", own}, {"version", "7.0"}}),
       "error: cannot write to " + own + ": it is the file being exported; choose a new path"},
      {json::encode_compact(json::Value{{"path", alias}, {"version", "5.5.1"}}),
       "error: cannot write to " + alias + ": it is the file being exported; choose a new path"},
  };
  const auto before = contents();
  const auto files_before = files();
  for (const Case& c : cases) EXPECT_EQ(call("export_gedcom", c.args), c.answer);
  EXPECT_EQ(backup::testing::read_file(existing), "keep me");
  EXPECT_EQ(contents(), before);
  EXPECT_EQ(files(), files_before);
  EXPECT_EQ(usage(), Usage{});
  // The tree is closed last because the own-file refusals above depend on it being open.
  unload_tree();
  EXPECT_EQ(call("preview_export", R"({"options":{}})"), "error: no tree is open");
  EXPECT_EQ(export_call(at("x.ged"), "7.0"), "error: no tree is open");
}

}  // namespace
}  // namespace qvl::app::commands::testing
