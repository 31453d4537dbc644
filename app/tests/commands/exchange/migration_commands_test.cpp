// The migration commands through the command table: the preview and its
// Family Tree Maker usage event, a new tree built aside and shown in the
// window (no working folder left, whatever the outcome), archive sources
// whose entry names are checked before anything is unpacked, and the import
// of a source into the open tree.
#include "qvl/app/commands/exchange/migration_commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/command_test.hpp"
#include "commands/exchange/gedcom_text.hpp"
#include "qvl/app/app_data/app_data_files.hpp"

namespace qvl::app::commands::testing {
namespace {

using Events = std::vector<host::RecordedEvent>;
using Usage = std::vector<updates::UsageEvent>;

// Both helpers send a command by name with its arguments as JSON text. A refused command answers
// with a text that starts with "error: ", which is not JSON, so preview() suits sources the
// preview can answer for, while create() hands back the raw text and leaves each test to parse it
// or compare it.
class MigrationCommands : public CommandTest {
 protected:
  // The preview's answer for the source at `path`.
  json::Value preview(const std::string& path) {
    return json::Value::parse(call("migration_preview", text_arg("path", path)));
  }

  std::string create(const std::string& source, const fs::path& dest, const std::string& sha256) {
    return call("migration_create", json::encode_compact(json::Value{
                                        {"path", source}, {"destPath", dest.string()}, {"expectedSha256", sha256}}));
  }

  // No working folder of a migration is left in the test's folder.
  void expect_no_working_dir() {
    // The marker is looked for anywhere in the name, not just at its start, so a name with a
    // folder in front of it is caught too.
    for (const std::string& name : files()) EXPECT_EQ(name.find(".quorvel-import-"), std::string::npos) << name;
  }
};

// usage() hands over what was recorded since its last call. That is why each case can be compared
// with its own list, although the same fixture serves all four.
TEST_F(MigrationCommands, PreviewRecordsOnlyFamilyTreeMakerRefusals) {
  struct Case {
    std::string path;
    bool readable;
    Usage usage;
  };
  const std::string gedcom = write("smith.ged", gedcom_text(3));
  const std::string ftm = write("smith.ftm", "SQLite format 3");
  const std::string ftm_backup = at("backup.zip").string();
  backup::testing::write_archive(ftm_backup, {{"smith.ftm", "tree"}});
  const std::string both = at("both.zip").string();
  backup::testing::write_archive(both, {{"smith.ftm", "tree"}, {"smith.ged", gedcom_text(3)}});
  // A bare .ftm file is reported as kind "tree" and an archive holding nothing but one as
  // "backup". In the last case a GEDCOM lies beside the .ftm, so the archive counts as readable
  // and no event is recorded.
  const Case cases[] = {
      {gedcom, true, {}},
      {ftm, false, {{"ftm_file_rejected", R"({"kind":"tree"})"}}},
      {ftm_backup, false, {{"ftm_file_rejected", R"({"kind":"backup"})"}}},
      {both, true, {}},
  };
  for (const Case& c : cases) {
    auto answer = preview(c.path);
    EXPECT_EQ(answer["readable"], c.readable) << c.path;
    // SHA-256 has 32 bytes, hence 64 hex digits. Sources that cannot be read get a hash as well.
    EXPECT_EQ(answer["sha256"].get<std::string>().size(), 64u);
    EXPECT_EQ(usage(), c.usage) << c.path;
  }
  EXPECT_EQ(events(), Events{});
}

TEST_F(MigrationCommands, CreateShowsTheNewTreeInTheWindow) {
  // Ann lives in the tree that is open beforehand. The count of 3 persons below would be 4 if the
  // new tree took over anything from it.
  add_person("Ann", "Old");
  const std::string source = write("smith.ged", gedcom_text(3));
  const fs::path dest = at("trees/Smith Family.qvl");
  // The hash ties the two calls together: create accepts the source only while it still matches
  // what the preview saw.
  auto answer = json::Value::parse(create(source, dest, preview(source)["sha256"]));
  EXPECT_EQ(answer["tree"]["path"], dest.string());
  EXPECT_EQ(answer["tree"]["name"], "Smith Family");
  EXPECT_EQ(answer["tree"]["stats"]["persons"], 3);
  EXPECT_EQ(answer["report"]["import"]["individuals"], 3);
  EXPECT_EQ(answer["validation"],
            "SQLite integrity, foreign keys, imported person/family counts, and unchanged source SHA-256 verified.");
  EXPECT_EQ(shown_path(), dest);
  EXPECT_EQ(state.app_data.lock()->recent_list.front().name, "Smith Family");
  EXPECT_EQ(events(), Events{main_tree_changed});
  // gedcom_text writes a source record but no person refers to it, so citations stays 0. The
  // preview of a readable file adds no event of its own, which leaves this single entry.
  EXPECT_EQ(usage(), (Usage{{"gedcom_imported",
                             R"({"citations":0,"errors":0,"gedcom_version":"5.5.1","how":"new_tree","people":3})"}}));
  expect_no_working_dir();
}

TEST_F(MigrationCommands, CreateRefusalsWriteNothingAndKeepTheWindowsTree) {
  const std::string source = write("smith.ged", gedcom_text(3));
  const std::string sha256 = preview(source)["sha256"];
  const std::string taken = write("Taken.qvl", "someone's file");
  const std::string unsafe = at("unsafe.zip").string();
  backup::testing::write_archive(unsafe, {{"smith.ged", gedcom_text(3)}, {"../x.jpg", "escapes"}});
  const std::string unsafe_sha = preview(unsafe)["sha256"];
  // Discards whatever the previews above recorded, so that the loop sees the usage of the create
  // calls alone.
  usage();
  struct Case {
    std::string source;
    fs::path dest;
    std::string sha256;
    std::string answer;
  };
  // Each case breaks one condition and meets the others. Taken.qvl has the right ending and hash
  // but exists, new.qvl.bak contains .qvl without ending in it, and the archive has a matching
  // hash and a usable GEDCOM, yet one bad entry name refuses it whole.
  const Case cases[] = {
      {source, taken, sha256, "error: unsupported format: Destination already exists. Choose a new .qvl path."},
      {source, at("new.qvl.bak"), sha256, "error: unsupported format: Destination must end in .qvl"},
      {source, at("new.qvl"), std::string(64, '0'),
       "error: unsupported format: Source changed since preview. Preview it again."},
      {unsafe, at("fromzip.qvl"), unsafe_sha, "error: unsupported format: unsafe entry name: ../x.jpg"},
  };
  // Taken after all sources are written, so any difference at the end comes from the refused
  // calls.
  const auto files_before = files();
  for (const Case& c : cases) {
    EXPECT_EQ(create(c.source, c.dest, c.sha256), c.answer);
    // A failure is recorded for every refusal, even one about the destination alone. For the
    // archive the version field carries "zip" instead of a GEDCOM version.
    EXPECT_EQ(
        usage(),
        (Usage{{"gedcom_import_failed", R"({"gedcom_version":")" + std::string(c.source == unsafe ? "zip" : "5.5.1") +
                                            R"(","how":"new_tree"})"}}));
  }
  EXPECT_EQ(files(), files_before);
  EXPECT_EQ(backup::testing::read_file(taken), "someone's file");
  EXPECT_EQ(shown_path(), tree_path());
  EXPECT_EQ(events(), Events{});
}

TEST_F(MigrationCommands, CreateFromAnArchiveUnpacksItsGedcomUnderAFixedName) {
  const std::string archive = at("family.zip").string();
  backup::testing::write_archive(archive, {{"export/Smith Family Tree.ged", gedcom_text(3)}});
  const fs::path dest = at("Zipped.qvl");
  auto answer = json::Value::parse(create(archive, dest, preview(archive)["sha256"]));
  EXPECT_EQ(answer["report"]["import"]["individuals"], 3) << answer.dump();
  EXPECT_EQ(shown_path(), dest);
  expect_no_working_dir();
}

TEST_F(MigrationCommands, ExecuteImportsIntoTheOpenTreeAndAnnouncesEveryOutcome) {
  const std::string gedcom = write("smith.ged", gedcom_text(3));
  auto imported = json::Value::parse(call("migration_execute", text_arg("path", gedcom)));
  // The note count is copied from the answer because the importer decides it; the other numbers
  // follow from gedcom_text(3), which adds its one family from three persons on.
  EXPECT_EQ(imported["message"], "GEDCOM import: 3 individuals, 1 families, 1 sources, 0 media, " +
                                     std::to_string(imported["import"]["notes"].get<int>()) + " notes, 0 errors");
  EXPECT_EQ(events(), Events{main_tree_changed});

  // A Family Tree Maker file is answered rather than failed: import is null, the message explains,
  // and the change event is still sent.
  auto refused = json::Value::parse(call("migration_execute", text_arg("path", write("smith.ftm", "SQLite"))));
  EXPECT_EQ(refused["import"], nullptr);
  EXPECT_TRUE(refused["message"].get<std::string>().starts_with("Family Tree Maker tree file: nothing was imported."));
  EXPECT_EQ(events(), Events{main_tree_changed});

  const auto before = contents();
  // The prefix "error: unsupported format: " is 27 characters long; the rest of the message is
  // left open. Unlike the refusal above, this outcome sends no event.
  EXPECT_EQ(call("migration_execute", text_arg("path", write("notes.txt", "plain words"))).substr(0, 27),
            "error: unsupported format: ");
  EXPECT_EQ(contents(), before);
  EXPECT_EQ(events(), Events{});
  // The first look at usage in this test, so the empty list covers all three calls:
  // migration_execute records neither the import nor the refusals.
  EXPECT_EQ(usage(), Usage{});

  // The same GEDCOM was imported above, so the missing tree is the one reason left for a refusal.
  unload_tree();
  EXPECT_EQ(call("migration_execute", text_arg("path", gedcom)), "error: no tree is open");
}

}  // namespace
}  // namespace qvl::app::commands::testing
