// Backups of a tree whose media folder is a symbolic link to pictures kept on
// another disk: the files behind the link are backed up and restored, and a
// file the backup cannot hold (gone, outside the folder through a link, an
// absolute name) is named in the manifest instead of being claimed.
#include "qvl/app/backup/create.hpp"
#include "qvl/app/backup/restore.hpp"
#include "qvl/app/backup/verify.hpp"

#include "backup_test_support.hpp"
#include "qvl/zip/zip_reader.hpp"

namespace qvl::app::backup {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

class LinkedMediaFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::write_file(pictures / "a.jpg", "portrait");
    testing::write_file(pictures / "sub" / "b.png", "scan");
    testing::write_file(elsewhere / "secret.jpg", "not the tree's");
    fs::create_directories(trees / "Smith");
    fs::create_directory_symlink(pictures.path(), trees / "Smith" / "media");
    fs::create_symlink(elsewhere / "secret.jpg", pictures / "leak.jpg");
    fs::create_directory_symlink(elsewhere.path(), pictures / "out");
    tree_path = trees / "Smith" / "Smith.qvl";
    tree.emplace(
        testing::make_tree(tree_path, {"media/a.jpg", "media/sub/b.png", "media/leak.jpg", "media/out/secret.jpg",
                                       "media/../Smith.qvl", "media/gone.jpg", (elsewhere / "secret.jpg").string()}));
  }

  TempDir pictures;   // the other disk the media folder links to
  TempDir elsewhere;  // files no media name may reach
  TempDir trees;
  TempDir out;
  fs::path tree_path;
  std::optional<store::TreeDocument> tree;
};

TEST_F(LinkedMediaFolder, BacksUpTheFilesBehindTheLinkAndNamesWhatItLeftOut) {
  auto manifest = write_manual_backup(*tree, tree_path, out / "smith.qvlb", true);
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_TRUE(manifest->includes_media);
  ASSERT_EQ(manifest->entries.size(), 3u);
  EXPECT_EQ(manifest->entries[1], testing::entry_for("media/a.jpg", "portrait"));
  EXPECT_EQ(manifest->entries[2], testing::entry_for("media/sub/b.png", "scan"));
  EXPECT_EQ(manifest->media_left_out,
            (std::vector<std::string>{(elsewhere / "secret.jpg").string(), "media/../Smith.qvl", "media/gone.jpg",
                                      "media/leak.jpg", "media/out/secret.jpg"}));

  // The archive holds no byte from outside the media folder, and what the
  // manifest in it says is what the call answered.
  auto archive = zip::open_zip_archive(out / "smith.qvlb");
  ASSERT_TRUE(archive);
  std::vector<std::string> names;
  for (const auto& e : archive->entries) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"tree.db", "media/a.jpg", "media/sub/b.png", "manifest.json"}));
  EXPECT_EQ(backup_info(out / "smith.qvlb"), *manifest);
  auto stored = zip::read_zip_entry_bytes(*archive, 3);
  EXPECT_NE(std::string(stored->begin(), stored->end()).find("\"media_left_out\":["), std::string::npos);

  // The restored tree gets the files in a media folder of its own.
  auto restored = restore_backup(out / "smith.qvlb", out / "Copy.qvl", true);
  ASSERT_TRUE(restored) << restored.error();
  EXPECT_EQ(testing::read_file(out / "media" / "a.jpg"), "portrait");
  EXPECT_EQ(testing::read_file(out / "media" / "sub" / "b.png"), "scan");
  EXPECT_FALSE(fs::exists(out / "media" / "leak.jpg"));
}

TEST_F(LinkedMediaFolder, EveryFileIncludedLeavesNothingToName) {
  testing::exec(*tree, "DELETE FROM media_item WHERE file_name NOT IN ('media/a.jpg', 'media/sub/b.png')");
  auto manifest = write_manual_backup(*tree, tree_path, out / "smith.qvlb", true);
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->entries.size(), 3u);
  EXPECT_TRUE(manifest->media_left_out.empty());
  EXPECT_EQ(write_backup_manifest(*manifest).find("media_left_out"), std::string::npos);

  // Without media asked for, nothing is claimed and nothing is named.
  auto bare = write_manual_backup(*tree, tree_path, out / "bare.qvlb", false);
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_EQ(bare->entries.size(), 1u);
  EXPECT_TRUE(bare->media_left_out.empty());
}

}  // namespace
}  // namespace qvl::app::backup
