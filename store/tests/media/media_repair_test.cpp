// Repair proposals for moved and missing media files: digest-verified
// matches, name-only matches and their demotion when shared, mismatches,
// and folder entries that are no regular media file.
#include "media/media_samples.hpp"
#include "qvl/store/media/media_repair.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "qvl/store/media/media_import.hpp"
#include "history/workspace_fixture.hpp"

namespace qvl::store {
namespace {

namespace fs = std::filesystem;
using test_support::WorkspaceTree;

using testing::media_samples;

// Works with two folders: tree() holds the media folder of the document, and moved() is the folder
// searched for replacements. Rows are inserted directly, so a test can store a name whose file has
// never existed.
class MediaRepair : public WorkspaceTree {
 protected:
  MediaRepair() {
    std::string pattern = (fs::temp_directory_path() / "qvl-repair-XXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "tree" / "media");
    fs::create_directories(moved());
  }
  ~MediaRepair() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path tree() const { return root_ / "tree"; }
  fs::path moved() const { return root_ / "moved"; }

  // The guid column also holds the digest that a repair verifies against. A guid that is not a
  // digest, such as "", "x" or a UUID, leaves only the file name to match by.
  std::int64_t item(const std::string& file_name, const std::string& guid) {
    exec("INSERT INTO media_item(file_name, guid) VALUES('" + file_name + "', '" + guid + "')");
    return doc().last_insert_rowid();
  }
  // The result is dereferenced without a check, so the sample must exist and be readable.
  std::string digest(const char* sample) { return *hash_media_file(media_samples / sample); }

  fs::path root_;
};

TEST_F(MediaRepair, FolderMustExist) {
  fs::copy_file(media_samples / "README.txt", moved() / "a.txt");
  // Three ways not to be a folder: an empty string, a regular file and a path that does not exist.
  for (std::string folder : {std::string(), (moved() / "a.txt").string(), (root_ / "nowhere").string()})
    EXPECT_EQ(media_repair_preview(doc(), tree(), folder).error(), "Choose an existing folder");
}

TEST_F(MediaRepair, ProposesMovedFilesAndReportsTheRest) {
  // Present: imported into the tree's media folder; never proposed.
  fs::copy_file(media_samples / "ImgFile.GIF", root_ / "in.gif");
  auto present = import_media_file(root_ / "in.gif", tree());
  ASSERT_TRUE(present.has_value());
  item(present->file_name, present->sha256);

  // Names are compared by their last part and without regard to case, so Photo.JPG finds both
  // photo.jpg and PHOTO.jpg in the folder.
  std::int64_t verified = item("media/Photo.JPG", digest("ImgFile.JPG"));
  // The digest is that of a picture, while the file found under this name is a sound, so the name
  // matches and the contents do not.
  std::int64_t mismatch = item("media/sound.wav", digest("ImgFile.PNG"));
  // The guid is a UUID, so there is nothing to verify the contents against. The old folder plays
  // no part in the search.
  std::int64_t unverified = item("/old/place/Scan.pdf", "6f1c2c8e-1111-4222-8333-444455556666");
  // Both letter.rtf items find the same single file and neither has a digest to claim it with, so
  // both are demoted from Unverified to Ambiguous and lose their source.
  std::int64_t shared_a = item("media/a/letter.rtf", "");
  std::int64_t shared_b = item("media/b/letter.rtf", "x");
  // One item with two files of its name and no digest to choose between them is ambiguous as well.
  std::int64_t ambiguous = item("media/Map.png", "");
  std::int64_t missing = item("media/gone.bmp", digest("ImgFile.BMP"));
  // A file of this name does lie in the folder, but its type is not an accepted one, so it is not
  // even listed as a candidate.
  std::int64_t not_media = item("media/clip.mpg", "");
  std::int64_t in_subfolder = item("media/deep.tif", "");
  std::int64_t piped = item("media/pipe.jpg", "");

  fs::copy_file(media_samples / "Document.pdf", moved() / "sample.txt");  // right digest, wrong name: ignored
  // This file has exactly the contents that the sound.wav item asks for, yet it is not offered: a
  // digest only confirms a file already found by name.
  fs::copy_file(media_samples / "ImgFile.PNG", moved() / "other.jpg");
  // The test needs a file system that keeps case apart. Elsewhere photo.jpg and PHOTO.jpg would be
  // one file, and the second copy_file would fail because its target exists.
  fs::copy_file(media_samples / "ImgFile.JPG", moved() / "photo.jpg");
  fs::copy_file(media_samples / "ImgFile.JPG", moved() / "PHOTO.jpg");  // shares the name key; only one is hashed first
  fs::copy_file(media_samples / "force.wav", moved() / "Sound.WAV");
  fs::copy_file(media_samples / "Document.pdf", moved() / "scan.pdf");
  fs::copy_file(media_samples / "Document.RTF", moved() / "Letter.rtf");
  fs::copy_file(media_samples / "ImgFile.PNG", moved() / "map.png");
  fs::copy_file(media_samples / "ImgFile.PNG", moved() / "Map.png");
  fs::copy_file(media_samples / "top.mpg", moved() / "clip.mpg");
  fs::create_directories(moved() / "sub");
  // The search does not go down into subfolders, so deep.tif stays missing.
  fs::copy_file(media_samples / "ImgFile.TIF", moved() / "sub" / "deep.tif");
  ASSERT_EQ(::mkfifo((moved() / "pipe.jpg").c_str(), 0600), 0);

  auto proposals = media_repair_preview(doc(), tree(), moved().string());
  ASSERT_TRUE(proposals.has_value()) << proposals.error();
  auto p = [&](const fs::path& file) { return std::optional<std::string>(file.string()); };
  // Proposals come in the order the items were inserted, and candidates in character order, so
  // PHOTO.jpg stands before photo.jpg. Only Verified and Unverified rows carry a source; a
  // mismatch keeps its candidate but offers no source. When several candidates are listed for a
  // verified item, the first one with the right digest is the source, here PHOTO.jpg.
  const std::vector<RepairProposal> expected = {
      {verified,
       "media/Photo.JPG",
       p(moved() / "PHOTO.jpg"),
       {(moved() / "PHOTO.jpg").string(), (moved() / "photo.jpg").string()},
       RepairStatus::Verified,
       false},
      {mismatch, "media/sound.wav", std::nullopt, {(moved() / "Sound.WAV").string()}, RepairStatus::Mismatch, false},
      {unverified,
       "/old/place/Scan.pdf",
       p(moved() / "scan.pdf"),
       {(moved() / "scan.pdf").string()},
       RepairStatus::Unverified,
       false},
      {shared_a,
       "media/a/letter.rtf",
       std::nullopt,
       {(moved() / "Letter.rtf").string()},
       RepairStatus::Ambiguous,
       false},
      {shared_b,
       "media/b/letter.rtf",
       std::nullopt,
       {(moved() / "Letter.rtf").string()},
       RepairStatus::Ambiguous,
       false},
      {ambiguous,
       "media/Map.png",
       std::nullopt,
       {(moved() / "Map.png").string(), (moved() / "map.png").string()},
       RepairStatus::Ambiguous,
       false},
      {missing, "media/gone.bmp", std::nullopt, {}, RepairStatus::Missing, false},
      {not_media, "media/clip.mpg", std::nullopt, {}, RepairStatus::Missing, false},
      {in_subfolder, "media/deep.tif", std::nullopt, {}, RepairStatus::Missing, false},
      {piped, "media/pipe.jpg", std::nullopt, {}, RepairStatus::Missing, false},
  };
  // The sizes must agree before the rows are indexed. As expected has no row for the imported
  // item, this also proves that a present file is not proposed.
  ASSERT_EQ(proposals->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].expected_path);
    EXPECT_EQ((*proposals)[i], expected[i]) << repair_status_text((*proposals)[i].status);
  }
}

TEST_F(MediaRepair, AnAbsoluteNameIsMissingOnlyWhenItsFileIs) {
  // A GEDCOM from elsewhere names its pictures where they lie: one that is
  // there is shown where it lies, one that has gone is offered for repair.
  fs::copy_file(media_samples / "ImgFile.JPG", moved() / "portrait.jpg");
  item((moved() / "portrait.jpg").string(), digest("ImgFile.JPG"));
  // The elsewhere folder is never created, so this name leads nowhere, while its last part matches
  // the file in moved().
  std::int64_t gone = item((tree() / "elsewhere" / "portrait.jpg").string(), digest("ImgFile.JPG"));
  auto proposals = media_repair_preview(doc(), tree(), moved().string());
  ASSERT_TRUE(proposals.has_value()) << proposals.error();
  ASSERT_EQ(proposals->size(), 1u);
  EXPECT_EQ(proposals->front().id, gone);
  // The offered file is the one the first item already uses. A file in use by a present item can
  // still be proposed, and the match stays Verified.
  EXPECT_EQ(proposals->front().source_path, (moved() / "portrait.jpg").string());
  EXPECT_EQ(proposals->front().status, RepairStatus::Verified);
}

TEST_F(MediaRepair, SingleRepairRelinksOrRemovesItsCopy) {
  std::int64_t id = item("media/lost.jpg", "x");
  fs::copy_file(media_samples / "ImgFile.JPG", moved() / "found.jpg");
  // A single repair takes the file it is given: found.jpg has another name than lost.jpg, and the
  // guid "x" cannot confirm its contents.
  ASSERT_TRUE(media_repair(doc(), tree(), id, moved() / "found.jpg").has_value());
  EXPECT_EQ(last_step(), "workspace|Repair media path");
  // The guid becomes the digest of the new file, so a later repair of this item can be verified.
  EXPECT_EQ(text("SELECT guid FROM media_item"), digest("ImgFile.JPG"));
  std::string stored = text("SELECT file_name FROM media_item");
  EXPECT_TRUE(fs::is_regular_file(tree() / stored));

  EXPECT_EQ(media_repair(doc(), tree(), id + 1, moved() / "found.jpg").error(), "Media no longer exists");
  // rfind with position 0 tests for a prefix: it gives 0 only when the text starts this way, and
  // what follows is left open.
  EXPECT_EQ(
      media_repair(doc(), tree(), id, media_samples / "ImgFile.PSD").error().rfind("media: unsupported file type", 0),
      0u);
  // The one entry is the copy of the successful repair. Neither of the two refused calls has left
  // a file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(tree() / "media"), fs::directory_iterator()), 1);
  // A single undo leads straight back to the lost name, so the refused calls have added no step of
  // their own.
  undo();
  EXPECT_EQ(text("SELECT file_name FROM media_item"), "media/lost.jpg");
}

TEST_F(MediaRepair, BatchAppliesAllOrNothing) {
  // Items a and b can be verified by their digest; c and d have none. The batch treats the two
  // pairs differently when they share a file.
  std::int64_t a = item("media/a.jpg", digest("ImgFile.JPG"));
  std::int64_t b = item("media/b.jpg", digest("ImgFile.JPG"));
  std::int64_t c = item("media/c.png", "");
  std::int64_t d = item("media/d.png", "");
  fs::copy_file(media_samples / "ImgFile.JPG", moved() / "a.jpg");
  fs::copy_file(media_samples / "ImgFile.PNG", moved() / "c.png");
  fs::copy_file(media_samples / "ImgFile.GIF", moved() / "other.gif");
  // Builds a row as a caller would hand it back from the preview. The status is not set, so the
  // outcomes below rest on the id, the names, the source and the chosen flag.
  auto row = [](std::int64_t id, std::string expected, fs::path source, bool chosen = false) {
    RepairProposal p;
    p.id = id;
    p.expected_path = std::move(expected);
    p.source_path = source.string();
    p.chosen = chosen;
    return p;
  };
  auto copies = [&] { return std::distance(fs::directory_iterator(tree() / "media"), fs::directory_iterator()); };
  const std::string before = state({"media_item"});

  struct Case {
    const char* name;
    std::vector<RepairProposal> rows;
    std::string error;
  };
  // row() always sets a source, so the case without one has to clear it afterwards.
  RepairProposal without = row(c, "media/c.png", moved() / "c.png");
  without.source_path.reset();
  // In "no source" the first row is good, so finding no copy afterwards shows that valid rows are
  // not kept when a later one fails. "Shared unverified" spells the second source C.PNG: sources
  // that differ only in case count as one file, and the message names the first spelling. In "same
  // item twice" both rows are chosen, which leaves the repeated item as the only fault.
  const Case refusals[] = {
      {"no source", {row(a, "media/a.jpg", moved() / "a.jpg"), without}, "A replacement file is required"},
      {"stale name", {row(a, "media/old.jpg", moved() / "a.jpg")}, "A media path changed. Preview repairs again."},
      {"other contents",
       {row(a, "media/a.jpg", moved() / "other.gif")},
       (moved() / "other.gif").string() +
           " does not have the original contents of media/a.jpg. Choose it explicitly to use it anyway."},
      {"shared unverified",
       {row(c, "media/c.png", moved() / "c.png"), row(d, "media/d.png", moved() / "C.PNG")},
       "Several missing items would be relinked to " + (moved() / "c.png").string() +
           ". Choose the file for each one."},
      {"same item twice",
       {row(c, "media/c.png", moved() / "c.png", true), row(c, "media/c.png", moved() / "other.gif", true)},
       "A media path changed. Preview repairs again."},
  };
  for (const Case& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    EXPECT_EQ(media_repair_batch(doc(), tree(), refusal.rows).error(), refusal.error);
    // A refusal has to leave both sides as they were, the media folder on disk and the rows in the
    // document.
    EXPECT_EQ(copies(), 0);
    EXPECT_EQ(state({"media_item"}), before);
  }
  EXPECT_EQ(undo_depth(), 0);

  // An empty batch is a success that repairs nothing and adds no undo step.
  auto empty = media_repair_batch(doc(), tree(), {});
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, 0);
  EXPECT_EQ(undo_depth(), 0);

  // Sharing a source is allowed in two ways here: a and b both have the digest of a.jpg and need
  // no choice, while c and d have no digest and are accepted because each is marked as chosen.
  auto done = media_repair_batch(
      doc(), tree(),
      {row(a, "media/a.jpg", moved() / "a.jpg"), row(b, "media/b.jpg", moved() / "a.jpg"),
       row(c, "media/c.png", moved() / "c.png", true), row(d, "media/d.png", moved() / "c.png", true)});
  ASSERT_TRUE(done.has_value()) << done.error();
  EXPECT_EQ(*done, 4);
  // Two source files give four copies, since each item receives a file of its own even when the
  // contents are equal.
  EXPECT_EQ(copies(), 4);
  EXPECT_EQ(last_step(), "workspace|Repair media paths");
  auto proposals = media_repair_preview(doc(), tree(), moved().string());
  ASSERT_TRUE(proposals.has_value());
  // The four items now name files that exist, so nothing is left to propose.
  EXPECT_TRUE(proposals->empty());
  // The whole batch is one step, so one undo restores all four rows to the snapshot taken before
  // the first attempt.
  undo();
  EXPECT_EQ(state({"media_item"}), before);
}

}  // namespace
}  // namespace qvl::store
