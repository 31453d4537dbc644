// Media import on the sample files: checks and their messages, digests of
// the copied bytes, duplicates reusing the item and dropping the copy, the
// "Add media" step, and files that are no regular file.
#include "media/media_samples.hpp"
#include "qvl/store/media/media_import.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "history/workspace_fixture.hpp"

namespace qvl::store {
namespace {

namespace fs = std::filesystem;
using test_support::WorkspaceTree;

using testing::media_samples;

// Returns the part after the last dot in lower case: "ImgFile.JPG" gives "jpg". A name without a
// dot comes back whole, because npos + 1 wraps to 0.
std::string core_lower_extension(std::string_view file) {
  std::string extension(file.substr(file.rfind('.') + 1));
  // tolower is undefined for negative values other than EOF, which a plain char can hold; hence
  // the cast to unsigned char first.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// Gives each test its own temporary folder beside the in-memory tree: `in` holds the source files,
// and `tree` is the folder that imports copy into, under `media`. Tests compare the number of
// files there with the rows and steps in the database.
class MediaImport : public WorkspaceTree {
 protected:
  MediaImport() {
    std::string pattern = (fs::temp_directory_path() / "qvl-media-XXXXXX").string();
    // mkdtemp writes the generated name over the X characters in place, so `pattern` holds the
    // real path afterwards.
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "tree");
    fs::create_directories(root_ / "in");
  }
  ~MediaImport() override {
    // With an error code remove_all does not throw for file system errors, which a destructor must
    // not let out.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path tree() const { return root_ / "tree"; }

  //! A copy of a sample file under `name` in the input folder.
  fs::path sample(const char* file, const char* name = nullptr) {
    fs::path to = root_ / "in" / (name ? name : file);
    // Overwriting is needed because a test may take the same sample twice under one name.
    fs::copy_file(media_samples / file, to, fs::copy_options::overwrite_existing);
    return to;
  }

  fs::path written(const char* name, std::size_t size) {
    fs::path to = root_ / "in" / name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement.
    // The content is filler; where a test needs a media file, the name's extension does the work.
    std::ofstream(to, std::ios::binary) << std::string(size, 'x');
    return to;
  }

  std::size_t media_files() {
    // The media folder may not exist before the first import, and iterating over a missing folder
    // would throw.
    if (!fs::exists(tree() / "media")) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(tree() / "media"), fs::directory_iterator()));
  }

  fs::path root_;
};

// An imported copy is never readable by more people than its source, nor
// writable by others, whatever the umask; the media folder is the user's.
TEST_F(MediaImport, CopiesKeepTheSourcesModeWithin0644AndTheFolderIsPrivate) {
  const fs::path private_picture = sample("ImgFile.JPG", "private.jpg");
  const fs::path open_picture = sample("ImgFile.PNG", "open.png");
  fs::permissions(private_picture, fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(open_picture, fs::perms::all);
  // With no umask the modes below come from the import alone. The mask belongs to the whole
  // process, so it is restored before any assertion can leave the test.
  const mode_t umask_before = ::umask(0);
  auto kept = import_media_file(private_picture, tree());
  auto opened = import_media_file(open_picture, tree());
  ::umask(umask_before);
  ASSERT_TRUE(kept && opened);
  auto mode_of = [](const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; };
  // The copy keeps the source's bits that also lie within 0644: 0600 stays 0600, and 0777 becomes
  // 0644.
  EXPECT_EQ(mode_of(tree() / kept->file_name), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(mode_of(tree() / opened->file_name),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(mode_of(tree() / "media"), fs::perms::owner_all);
}

TEST_F(MediaImport, ChecksRefuseWithTheirMessages) {
  const std::string allowed =
      "jpg, jpeg, png, gif, bmp, webp, tif, tiff, heic, jp2, pdf, txt, doc, docx, rtf, md, mp3, mp4, wav, ogg";
  // The message shows the extension in lower case although the file has ".PCX".
  EXPECT_EQ(check_media_extension(sample("ImgFile.PCX")).error(),
            "unsupported file type '.pcx' (allowed: " + allowed + ")");
  EXPECT_EQ(check_media_extension(sample("README.txt", "noext")).error(),
            "unsupported file type '.' (allowed: " + allowed + ")");
  // A name that is only a dot and letters is a hidden file without an extension, so ".jpg" is
  // refused just like "noext".
  EXPECT_EQ(check_media_extension(sample("README.txt", ".jpg")).error(),
            "unsupported file type '.' (allowed: " + allowed + ")");
  EXPECT_EQ(check_media_extension(root_ / "in").error(), "media path is a directory");
  EXPECT_EQ(check_media_extension(root_ / "in" / "gone.jpg").error(),
            "cannot read " + (root_ / "in" / "gone.jpg").string() + ": No such file or directory (os error 2)");
  // The limit itself is allowed and one byte more is refused. The message gives the size in MiB,
  // so that one byte does not show.
  EXPECT_TRUE(check_media_extension(written("limit.jpg", media_size_limit)).has_value());
  EXPECT_EQ(check_media_extension(written("over.jpg", media_size_limit + 1)).error(),
            "file is 64 MiB; limit is 64 MiB");
}

TEST_F(MediaImport, ImportsTheSampleFilesWithTheDigestOfTheCopiedBytes) {
  for (const char* file : {"ImgFile.JPG", "ImgFile.PNG", "ImgFile.GIF", "ImgFile.BMP", "ImgFile.TIF", "force.wav",
                           "Document.pdf", "Document.RTF", "Document.DOC", "README.txt"}) {
    SCOPED_TRACE(file);
    auto imported = import_media_file(sample(file), tree());
    ASSERT_TRUE(imported.has_value()) << media_path_error_text(imported.error());
    std::string extension = core_lower_extension(file);
    EXPECT_TRUE(imported->file_name.starts_with("media/"));
    EXPECT_TRUE(imported->file_name.ends_with("." + extension));
    // "media/" (6), a name of 36 characters, the dot and the extension: for ImgFile.JPG that is 6
    // + 36 + 1 + 3 = 46.
    EXPECT_EQ(imported->file_name.size(), 6 + 36 + 1 + extension.size());
    auto copy_digest = hash_media_file(tree() / imported->file_name);
    auto source_digest = hash_media_file(media_samples / file);
    ASSERT_TRUE(copy_digest && source_digest);
    // Comparing with both files shows that the digest belongs to the stored copy and that the copy
    // equals its source.
    EXPECT_EQ(imported->sha256, *copy_digest);
    EXPECT_EQ(imported->sha256, *source_digest);
  }
  EXPECT_EQ(media_files(), 10u);
}

// A fixed value checks the hashing itself; the import test compares only digests made by the same
// function. A file without content is hashed and not refused.
TEST_F(MediaImport, KnownDigestOfAnEmptyTextFile) {
  auto digest = hash_media_file(written("empty.txt", 0));
  ASSERT_TRUE(digest.has_value());
  EXPECT_EQ(*digest, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// A link named like a picture is taken only when what it leads to is a
// media file itself; anything else (a key, a mail folder) is refused before
// a byte of it is copied.
TEST_F(MediaImport, ALinkIsTakenOnlyWhenItLeadsToAMediaFile) {
  const fs::path secret = written("id_ed25519", 64);
  // The capitals show that the target's extension is compared without regard to case.
  const fs::path picture = written("real.PNG", 64);
  const fs::path to_secret = root_ / "in" / "photo.jpg";
  const fs::path to_picture = root_ / "in" / "portrait.jpg";
  const fs::path through_link = root_ / "in" / "again.jpg";
  fs::create_symlink(secret, to_secret);
  fs::create_symlink(picture, to_picture);
  // A link to a link: the check has to follow the chain to its end, and the message names that
  // final file, not the link in between.
  fs::create_symlink(to_secret, through_link);
  EXPECT_TRUE(check_media_extension(to_picture).has_value());
  for (const fs::path& link : {to_secret, through_link}) {
    auto refused = check_media_extension(link);
    ASSERT_FALSE(refused.has_value()) << link;
    // canonical resolves links anywhere in the path, so the expected text still matches when the
    // temporary folder is itself reached through one.
    EXPECT_EQ(refused.error(), link.string() + " is a link to " + fs::canonical(secret).string() +
                                   ", which is not a picture, sound, video or document file");
    EXPECT_FALSE(import_media_file(link, tree()).has_value());
  }
  EXPECT_EQ(media_files(), 0u);
  EXPECT_TRUE(import_media_file(to_picture, tree()).has_value());
  EXPECT_EQ(media_files(), 1u);
}

// A plain open of a FIFO for reading waits until a writer appears. Both calls must refuse it
// without waiting, or the test would hang.
TEST_F(MediaImport, AFifoIsNeitherHashedNorImported) {
  fs::path fifo = root_ / "in" / "pipe.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto digest = hash_media_file(fifo);
  ASSERT_FALSE(digest.has_value());
  EXPECT_EQ(media_path_error_text(digest.error()), "media: not a regular file");
  EXPECT_FALSE(import_media_file(fifo, tree()).has_value());
  EXPECT_EQ(media_files(), 0u);
}

// Content decides identity. Three calls with the same bytes leave one item and one file, and a
// step is recorded only where a row changes.
TEST_F(MediaImport, AddMediaReusesEqualContentAndRecordsOneStepPerChange) {
  exec("INSERT INTO person(id, guid) VALUES(1, 'p1'), (2, 'p2')");
  auto first =
      add_media_edit(doc(), tree(), sample("ImgFile.JPG"), LinkTarget{core::TargetKind::Person, 1}, "Portrait");
  ASSERT_TRUE(first.has_value()) << first.error();
  EXPECT_FALSE(first->duplicate_of.has_value());
  EXPECT_TRUE(first->exists);
  EXPECT_EQ(first->size, fs::file_size(media_samples / "ImgFile.JPG"));
  EXPECT_EQ(first->guid, first->sha256);
  EXPECT_EQ(last_step(), "workspace|Add media");

  // The same picture for the same person changes no row, so no step is added, the new caption is
  // dropped and the second copy is removed.
  auto again = add_media_edit(doc(), tree(), sample("ImgFile.JPG"), LinkTarget{core::TargetKind::Person, 1}, "Other");
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_EQ(again->duplicate_of, first->id);
  EXPECT_EQ(undo_depth(), 1);
  EXPECT_EQ(media_files(), 1u);

  // Another file name and another person, but equal bytes. The item is reused and keeps its first
  // caption; the new link is the change that makes the second step.
  auto renamed = add_media_edit(doc(), tree(), sample("ImgFile.JPG", "copy.jpeg"),
                                LinkTarget{core::TargetKind::Person, 2}, "Second");
  ASSERT_TRUE(renamed.has_value()) << renamed.error();
  EXPECT_EQ(renamed->id, first->id);
  EXPECT_EQ(renamed->caption, "Portrait");
  EXPECT_EQ(undo_depth(), 2);
  EXPECT_EQ(media_files(), 1u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM media_link"), 2);

  // The newest step goes first: this undo takes away the link to person 2, and the next one the
  // item itself.
  undo();
  EXPECT_EQ(count("SELECT COUNT(*) FROM media_link"), 1);
  undo();
  EXPECT_EQ(count("SELECT COUNT(*) FROM media_item"), 0);
  EXPECT_EQ(media_files(), 1u) << "undo replays rows and leaves files alone";
}

// The person already has a portrait, so the edit must clear the old link's flag as well as add the
// new one. Both changes belong to one step, and a single undo restores the old portrait.
TEST_F(MediaImport, AddingAPortraitMovesTheFlagInOneUndoableStep) {
  exec(
      "INSERT INTO person(id, guid) VALUES(1, 'p1');"
      "INSERT INTO media_item(id, file_name, guid) VALUES(7, 'media/old.jpg', 'g7');"
      "INSERT INTO media_link(media_item_id, target_kind, target_id, portrait) VALUES(7, 'person', 1, 1)");
  const std::string before = state({"media_item", "media_link"});
  // The final argument asks for the portrait flag, which also changes the step's label from "Add
  // media" to "Add portrait".
  auto added =
      add_media_edit(doc(), tree(), sample("ImgFile.PNG"), LinkTarget{core::TargetKind::Person, 1}, std::nullopt, 1);
  ASSERT_TRUE(added.has_value()) << added.error();
  EXPECT_TRUE(added->portrait);
  EXPECT_EQ(last_step(), "workspace|Add portrait");
  EXPECT_EQ(count("SELECT media_item_id FROM media_link WHERE portrait=1"), added->id);
  const std::string after = state({"media_item", "media_link"});
  undo();
  EXPECT_EQ(state({"media_item", "media_link"}), before);
  redo();
  EXPECT_EQ(state({"media_item", "media_link"}), after);
}

// The PNG would pass the file check, so the first refusal comes from the missing person. The
// second call names no target and fails on the file type. Neither may leave a file in the media
// folder.
TEST_F(MediaImport, AddMediaRefusesAMissingTargetBeforeCopying) {
  auto refused =
      add_media_edit(doc(), tree(), sample("ImgFile.PNG"), LinkTarget{core::TargetKind::Person, 9}, std::nullopt);
  EXPECT_EQ(refused.error(), "The selected record no longer exists in this tree");
  auto unsupported = add_media_edit(doc(), tree(), sample("ImgFile.PSD"), std::nullopt, std::nullopt);
  EXPECT_TRUE(unsupported.error().starts_with("media: unsupported file type '.psd'"));
  EXPECT_EQ(media_files(), 0u);
}

}  // namespace
}  // namespace qvl::store
