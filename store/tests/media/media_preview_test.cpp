// Media preview and bytes on imported sample files, the refusals of the
// read commands (format, size, links, FIFOs), and the presentation edit.
#include "media/media_samples.hpp"
#include "qvl/store/media/media_preview.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "qvl/store/media/media_import.hpp"
#include "history/workspace_fixture.hpp"

namespace qvl::store {
namespace {

namespace fs = std::filesystem;
using test_support::error_of;
using test_support::WorkspaceTree;

using testing::media_samples;

// Joins the document of the base fixture to a new folder on disk. root_ is passed as the tree
// folder, so a stored name such as media/x.png is looked up in root_/media.
class MediaPreviewTest : public WorkspaceTree {
 protected:
  MediaPreviewTest() {
    std::string pattern = (fs::temp_directory_path() / "qvl-preview-XXXXXX").string();
    // A constructor cannot use ASSERT_NE, which returns from the function on failure, so the check
    // is an EXPECT.
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "media");
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~MediaPreviewTest() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  //! A media item whose stored name is `file_name`; answers its id.
  std::int64_t item(const std::string& file_name, const std::string& edits = "") {
    // The counter gives each row its own guid: g0, g1 and so on. Names and edits are pasted into
    // the SQL text, so they must not contain a single quote.
    exec("INSERT INTO media_item(file_name, guid) VALUES('" + file_name + "', 'g" + std::to_string(next_++) + "')");
    std::int64_t id = doc().last_insert_rowid();
    // Without edits the column keeps the value the insert gave it.
    if (!edits.empty()) exec("UPDATE media_item SET edits_json='" + edits + "' WHERE id=" + std::to_string(id));
    return id;
  }

  // Writes filler of an exact length. The content is no real picture, so tests that use it depend
  // on the name and the size alone.
  void write(const fs::path& path, std::size_t size) {
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
  }

  fs::path root_;
  int next_ = 0;
};

TEST_F(MediaPreviewTest, PreviewsImportedSamplesWithTheirTypeAndEdits) {
  fs::path in = root_ / "in";
  fs::create_directories(in);
  fs::copy_file(media_samples / "ImgFile.JPG", in / "ImgFile.JPG");
  auto imported = import_media_file(in / "ImgFile.JPG", root_);
  ASSERT_TRUE(imported.has_value());
  // The name returned by the import is stored unchanged, which shows that it is relative to the
  // same folder the preview is given.
  std::int64_t picture = item(imported->file_name, R"({"rotation":90,"left":0.25,"top":0,"right":0,"bottom":0.5})");
  auto preview = media_preview(doc(), root_, picture);
  ASSERT_TRUE(preview.has_value()) << preview.error();
  EXPECT_EQ(preview->mime, "image/jpeg");
  // The preview carries the file's bytes untouched beside the edits: the size is still that of the
  // sample although a rotation and a crop are stored.
  EXPECT_EQ(preview->bytes.size(), fs::file_size(media_samples / "ImgFile.JPG"));
  EXPECT_EQ(preview->edits, (ImageEdits{90, 0.25, 0, 0, 0.5}));

  fs::copy_file(media_samples / "README.txt", root_ / "media" / "Notes.MD");
  // "[]" is valid JSON but not a set of edits, so the item is shown with the default edits instead
  // of failing. The upper-case extension is still recognised as text.
  std::int64_t note = item("media/Notes.MD", "[]");
  auto text = media_preview(doc(), root_, note);
  ASSERT_TRUE(text.has_value()) << text.error();
  EXPECT_EQ(text->mime, "text/plain");
  EXPECT_EQ(text->edits, ImageEdits{});

  // An imported tree names its pictures where they lie: an absolute name of
  // an existing picture outside the tree folder is read and previewed.
  fs::copy_file(media_samples / "ImgFile.PNG", root_ / "outside.png");
  std::int64_t outside = item((root_ / "outside.png").string());
  auto absolute = media_file_bytes(doc(), root_, outside);
  ASSERT_TRUE(absolute.has_value()) << absolute.error();
  EXPECT_EQ(absolute->size(), fs::file_size(media_samples / "ImgFile.PNG"));
  auto shown = media_preview(doc(), root_, outside);
  ASSERT_TRUE(shown.has_value()) << shown.error();
  EXPECT_EQ(shown->mime, "image/png");
}

TEST_F(MediaPreviewTest, RefusalsOfTheReadCommands) {
  fs::copy_file(media_samples / "Document.DOC", root_ / "media" / "letter.docx");
  // The limit is inclusive: a file of exactly this size is read, and one byte more is refused.
  write(root_ / "media" / "exact.png", media_preview_limit);
  write(root_ / "media" / "big.png", media_preview_limit + 1);
  // The folder has a picture's extension, so its refusal must come from what it is and not from
  // its format.
  fs::create_directories(root_ / "media" / "album.jpg");
  fs::create_directories(root_ / "elsewhere");
  write(root_ / "elsewhere" / "secret.jpg", 10);
  fs::create_symlink(root_ / "elsewhere" / "secret.jpg", root_ / "media" / "link.jpg");
  fs::create_directory_symlink(root_ / "elsewhere", root_ / "media" / "sub");
  // The link's target does not exist.
  fs::create_symlink(root_ / "media" / "nothing.jpg", root_ / "media" / "broken.jpg");
  ASSERT_EQ(::mkfifo((root_ / "media" / "pipe.jpg").c_str(), 0600), 0);
  fs::create_symlink(root_ / "elsewhere" / "secret.jpg", root_ / "abs-link.jpg");

  struct Case {
    std::string file_name;
    std::string expected;
  };
  // Apart from the .docx, the names end in extensions that are otherwise accepted, so those
  // refusals rest on size, place or kind of file. A link, a FIFO, a folder and a missing file all
  // give the same text. The absolute link is refused too, although absolute names of regular files
  // are read.
  const Case cases[] = {
      {"media/letter.docx", "Preview unavailable for this format"},
      {"media/big.png", "Preview limit is 16 MiB"},
      {"media/album.jpg", "File not found"},
      {"media/link.jpg", "File not found"},
      {"media/sub/secret.jpg", "File not found"},
      {"media/broken.jpg", "File not found"},
      {"media/pipe.jpg", "File not found"},
      {"media/../elsewhere/secret.jpg", "File not found"},
      {(root_ / "abs-link.jpg").string(), "File not found"},
      {(root_ / "missing.jpg").string(), "File not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_name);
    std::int64_t id = item(c.file_name);
    // Both commands must refuse with the same text, as callers may use either one for the same
    // item.
    EXPECT_EQ(error_of(media_file_bytes(doc(), root_, id)), c.expected);
    EXPECT_EQ(error_of(media_preview(doc(), root_, id)), c.expected);
  }
  auto exact = media_file_bytes(doc(), root_, item("media/exact.png"));
  ASSERT_TRUE(exact.has_value()) << exact.error();
  EXPECT_EQ(exact->size(), media_preview_limit);
  // An unknown id fails in the row lookup, so its text differs from the one for a file that cannot
  // be found.
  EXPECT_EQ(error_of(media_preview(doc(), root_, 999)), "Query returned no rows");
}

TEST_F(MediaPreviewTest, PresentationIsCheckedCleanedAndUndoable) {
  const std::string refused = "Crop must leave a nonempty image; rotation must be 0, 90, 180 or 270 degrees.";
  // Each value breaks one rule: 45 is no quarter turn, left 0.5 and right 0.5 add up to 1 and
  // leave no width, top 1.0 leaves no height, and -0.1 is negative. NaN needs its own care,
  // because every ordered comparison with it is false and a test for "too small or too large"
  // would let it pass.
  for (const ImageEdits& bad : {ImageEdits{45, 0, 0, 0, 0}, ImageEdits{0, 0.5, 0, 0.5, 0}, ImageEdits{0, 0, 1.0, 0, 0},
                                ImageEdits{0, -0.1, 0, 0, 0}, ImageEdits{0, std::nan(""), 0, 0, 0}})
    EXPECT_EQ(check_image_edits(bad).error(), refused);
  EXPECT_TRUE(check_image_edits({270, 0.25, 0, 0.25, 0.5}).has_value());
  // Negative zero compares equal to zero, so it does not count as negative.
  EXPECT_TRUE(check_image_edits({0, -0.0, 0, 0, 0}).has_value());

  auto none = media_presentation_rows(doc());
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());

  std::int64_t id = item("media/a.jpg");
  EXPECT_EQ(error_of(save_media_presentation(doc(), {id, {}, {45, 0, 0, 0, 0}})), refused);
  // A refused save must not leave an undo step behind.
  EXPECT_EQ(undo_depth(), 0);
  // The categories cover each cleaning rule: spaces at the ends are trimmed, which makes the first
  // two equal and leaves one of them, and the empty one is dropped. "army" and "Army" differ in
  // case and both stay.
  Presentation p{id, {"  Family ", "Family", "", "army", "Army"}, {270, 0.25, 0, 0.25, 0.5}};
  ASSERT_TRUE(save_media_presentation(doc(), p).has_value());
  EXPECT_EQ(last_step(), "workspace|Edit media categories and image");
  // The order is by character code, so capitals come first: Army, Family, army.
  EXPECT_EQ(text("SELECT categories_json FROM media_item"), R"(["Army","Family","army"])");
  EXPECT_EQ(text("SELECT edits_json FROM media_item"),
            R"({"rotation":270,"left":0.25,"top":0.0,"right":0.25,"bottom":0.5})");
  auto rows = media_presentation_rows(doc());
  ASSERT_TRUE(rows.has_value());
  // Reading back gives the cleaned categories, not the list that was passed in p.
  EXPECT_EQ(*rows, (std::vector<Presentation>{{id, {"Army", "Family", "army"}, {270, 0.25, 0, 0.25, 0.5}}}));
  undo();
  EXPECT_EQ(text("SELECT categories_json FROM media_item"), "[]");
  // The edits here are valid defaults, so the fault can only come from the missing row.
  EXPECT_EQ(error_of(save_media_presentation(doc(), {id + 1, {}, {}})), "Media no longer exists");
}

}  // namespace
}  // namespace qvl::store
