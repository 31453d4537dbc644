// The backup archive commands through the command table, on a tree with
// media: listing an archive, a manual backup recorded in the backup status,
// a restore shown in the calling window, and damaged archives and a restore
// that fails half-way, each refused with its text and leaving nothing
// written and the window's tree as it was.
#include "qvl/app/commands/backup/backup_commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/command_test.hpp"

namespace qvl::app::commands::testing {
namespace {

using Events = std::vector<host::RecordedEvent>;
using Usage = std::vector<updates::UsageEvent>;

class BackupCommands : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    add_person("Ann", "Smith");
    exec("INSERT INTO media_item (file_name, guid) VALUES ('media/portrait.jpg', 'g1')");
    write("media/portrait.jpg", "portrait bytes");
    app::testing::with_app_data(state, [&](app_data::AppDataState& data) { data.data_folder = at("appdata"); });
  }

  std::string create(const fs::path& out, bool media) {
    return call("backup_create", json::encode_compact(json::Value{{"outPath", out.string()}, {"includeMedia", media}}));
  }
  std::string restore(const fs::path& backup, const fs::path& dest, bool media) {
    return call("backup_restore",
                json::encode_compact(json::Value{
                    {"backupPath", backup.string()}, {"destTreePath", dest.string()}, {"includeMedia", media}}));
  }
  // The backup status's last attempt.
  json::Value last_attempt() { return json::Value::parse(call("backup_status"))["last"]; }

  // A verified backup of the tree with its media at `out`.
  fs::path backup_with_media(const fs::path& out) {
    EXPECT_FALSE(create(out, true).starts_with("error: "));
    usage();
    return out;
  }
};

TEST_F(BackupCommands, ArchiveInfoListsTheDirectory) {
  const fs::path archive = backup_with_media(at("b.qvlb"));
  auto info = json::Value::parse(call("archive_info", text_arg("path", archive.string())));
  EXPECT_EQ(info["entry_count"], 3);
  EXPECT_EQ(info["entries"][1]["name"], "media/portrait.jpg");
  EXPECT_EQ(info["entries"][1]["uncompressed_size"], 14);
  EXPECT_EQ(info["notes"], json::Value::array());

  backup::testing::write_archive(at("empty.zip"), {});
  EXPECT_EQ(call("archive_info", text_arg("path", at("empty.zip").string())),
            R"({"entry_count":0,"entries":[],"notes":["archive contains no entries"]})");
  EXPECT_EQ(call("archive_info", text_arg("path", write("text.zip", "plain text"))),
            "error: not a ZIP archive (missing end-of-central-directory)");
  EXPECT_EQ(call("archive_info", text_arg("path", at("gone.zip").string())),
            "error: cannot read " + at("gone.zip").string() + ": No such file or directory (os error 2)");
  unload_tree();  // needs no tree
  EXPECT_EQ(json::Value::parse(call("archive_info", text_arg("path", archive.string())))["entry_count"], 3);
}

TEST_F(BackupCommands, CreateWritesAVerifiedArchiveAndRecordsIt) {
  const fs::path out = at("backups/manual.qvlb");
  auto manifest = json::Value::parse(create(out, true));
  EXPECT_EQ(manifest["includes_media"], true);
  EXPECT_EQ(manifest["entries"][1]["name"], "media/portrait.jpg");
  EXPECT_EQ(json::Value::parse(call("backup_info", text_arg("path", out.string()))), manifest);
  EXPECT_EQ(usage(), (Usage{{"backup_created", R"({"include_media":true})"}}));
  EXPECT_EQ(events(), Events{});
  auto last = last_attempt();
  EXPECT_EQ(last["ok"], true);
  EXPECT_EQ(last["kind"], "manual");
  EXPECT_EQ(last["path"], out.string());
}

TEST_F(BackupCommands, CreateRefusalsKeepWhatIsThere) {
  const std::string taken = write("taken.qvlb", "keep me");
  EXPECT_EQ(call("backup_create", text_arg("outPath", at("x.qvlb").string())),
            "error: invalid args `includeMedia` for command `backup_create`: command backup_create missing required "
            "key includeMedia");
  EXPECT_EQ(create(taken, false), "error: Choose a new backup path: " + taken + " already exists");
  EXPECT_EQ(backup::testing::read_file(taken), "keep me");
  EXPECT_FALSE(fs::exists(at("x.qvlb")));
  EXPECT_EQ(last_attempt()["ok"], false);  // the refused path was recorded
  EXPECT_EQ(usage(), Usage{});
  unload_tree();
  EXPECT_EQ(create(at("y.qvlb"), false), "error: no tree is open");
  EXPECT_EQ(usage(), Usage{});
}

TEST_F(BackupCommands, RestoreShowsTheRestoredTreeWithItsMedia) {
  const fs::path archive = backup_with_media(at("b.qvlb"));
  const auto original = contents();
  const fs::path dest = at("restored/Restored.qvl");
  auto manifest = json::Value::parse(restore(archive, dest, true));
  EXPECT_EQ(manifest["includes_media"], true);
  EXPECT_EQ(shown_path(), dest);
  EXPECT_EQ(backup::testing::read_file(at("restored/media/portrait.jpg")), "portrait bytes");
  EXPECT_EQ(backup::testing::dump_tables(dest)["person"], original.at("person"));
  EXPECT_EQ(backup::testing::dump_tables(dest)["media_item"], original.at("media_item"));
  EXPECT_EQ(state.app_data.lock()->recent_list.front().path, dest.string());
  EXPECT_EQ(events(), Events{main_tree_changed});

  // Without media only the tree comes back, though the manifest has them.
  const fs::path bare = at("bare/Bare.qvl");
  EXPECT_EQ(json::Value::parse(restore(archive, bare, false))["includes_media"], true);
  EXPECT_FALSE(fs::exists(at("bare/media")));
  EXPECT_EQ(restore(archive, bare, false), "error: Restore destination exists. Choose a new .qvl path.");
  EXPECT_EQ(shown_path(), bare);
}

TEST_F(BackupCommands, DamagedArchivesAreRefusedAndNothingIsWritten) {
  const fs::path good = backup_with_media(at("good.qvlb"));
  const std::string bytes = backup::testing::read_file(good);
  std::string flipped = bytes;
  flipped[bytes.size() / 4] ^= 0x01;  // inside the tree copy's data
  const std::string manifest = backup::write_backup_manifest(backup::testing::manifest_for(
      {backup::testing::entry_for("tree.db", "x"), backup::testing::entry_for("../x", "evil")}));
  backup::testing::write_archive(at("escape.qvlb"), {{"tree.db", "x"}, {"../x", "evil"}, {"manifest.json", manifest}});
  struct Case {
    std::string name;
    std::string bytes;   // empty: the archive is already written
    std::string answer;  // the whole answer, or a part of it for the flipped byte
  };
  const Case cases[] = {
      // Where the flip lands decides which check of the entry's data sees it.
      {"flipped.qvlb", flipped, "mismatch for entry tree.db"},
      {"truncated.qvlb", bytes.substr(0, bytes.size() / 2),
       "error: invalid backup: not a ZIP archive (missing end-of-central-directory)"},
      {"escape.qvlb", "", "error: Backup contains an unsafe entry path"},
  };
  fs::create_directories(at("out"));  // the folder a failed restore may make stays, as it should
  const auto before = contents();
  for (const Case& c : cases) {
    if (!c.bytes.empty()) write(c.name, c.bytes);
    const auto files_before = files();
    const std::string answer = restore(at(c.name), at("out/" + c.name + ".qvl"), true);
    if (c.answer.starts_with("error: "))
      EXPECT_EQ(answer, c.answer);
    else
      EXPECT_TRUE(answer.starts_with("error: ") && answer.find(c.answer) != std::string::npos) << answer;
    EXPECT_EQ(files(), files_before) << c.name;
    EXPECT_EQ(events(), Events{}) << c.name;
  }
  EXPECT_EQ(shown_path(), tree_path());
  EXPECT_EQ(contents(), before);
}

TEST_F(BackupCommands, ARestoreThatFailsHalfWayRemovesWhatItWrote) {
  exec("INSERT INTO media_item (file_name, guid) VALUES ('media/second.jpg', 'g2')");
  write("media/second.jpg", "second bytes");
  const fs::path archive = backup_with_media(at("b.qvlb"));
  // One media file of the destination differs from the backup's: the
  // restore stops at it and must take back what it wrote until then.
  write("dest/media/second.jpg", "someone else's picture");
  const auto files_before = files();
  const auto before = contents();
  const std::string answer = restore(archive, at("dest/Dest.qvl"), true);
  EXPECT_TRUE(answer.starts_with("error: Restore failed; original documents preserved: ")) << answer;
  EXPECT_EQ(files(), files_before);
  EXPECT_EQ(backup::testing::read_file(at("dest/media/second.jpg")), "someone else's picture");
  EXPECT_EQ(shown_path(), tree_path());
  EXPECT_EQ(contents(), before);
  EXPECT_EQ(events(), Events{});
}

}  // namespace
}  // namespace qvl::app::commands::testing
