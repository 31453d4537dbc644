// Stored media names: their classes and resolving them without leaving the
// media folder through a symbolic link.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "qvl/store/media/media_path.hpp"

namespace qvl::store {
namespace {

namespace fs = std::filesystem;

TEST(MediaPath, Classes) {
  using C = MediaNameClass;
  // Portable needs the exact lower-case prefix "media/" and parts that Windows can store too.
  // Device names count without regard to case, extension or a space before the dot, so "LPT9 .log"
  // is refused, while COM10 has one digit too many to be a device. Absolute also needs a known
  // media extension, and a device name in a middle folder spoils it. The last row passes its
  // length, 13, because a plain literal would end at the NUL and be tested as "media/a".
  const std::pair<std::string_view, C> cases[] = {
      {"media/a/photo.JPG", C::Portable},
      {"media/scan", C::Portable},
      {"media/../tree.qvl", C::Other},
      {"media/./x.png", C::Other},
      {"media//x.png", C::Other},
      {"media/x.png.", C::Other},
      {"media/x.png ", C::Other},
      {"media/a\\b.png", C::Other},
      {"media/c:x.png", C::Other},
      {"media/CON.txt", C::Other},
      {"media/com1", C::Other},
      {"media/LPT9 .log", C::Other},
      {"media/conin$", C::Other},
      {"media/COM10.txt", C::Portable},
      {"media/console.txt", C::Portable},
      {"Media/x.png", C::Other},
      {"/home/ann/Pictures/photo.jpeg", C::Absolute},
      {"/home/ann/Letters/LETTER.DOCX", C::Absolute},
      {"/home/ann/scan", C::Other},
      {"/home/ann/archive.zip", C::Other},
      {"/home/ann/nul/photo.jpg", C::Other},
      {"C:\\Users\\ann\\photo.jpg", C::Other},
      {"relative/photo.jpg", C::Other},
      {std::string_view("media/a\0b.png", 13), C::Other},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(classify_media_name(name), expected) << name;
}

TEST(MediaPath, ResolvesOnlyRealFilesBelowTheFolder) {
  std::string pattern = (fs::temp_directory_path() / "qvl-media-XXXXXX").string();
  // mkdtemp replaces the X characters in the buffer itself, so the root can only be taken from
  // pattern after this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  const fs::path tree = root / "tree";
  fs::create_directories(tree / "media" / "a");
  fs::create_directories(root / "outside");
  std::ofstream(tree / "media" / "a" / "photo.jpg") << "x";
  std::ofstream(root / "outside" / "secret.jpg") << "x";
  // Two kinds of link are set up: one in the middle of a path and one as its last part. Both lead
  // to a file that exists, so a refusal cannot come from a missing target.
  fs::create_directory_symlink(root / "outside", tree / "media" / "link");
  fs::create_symlink(root / "outside" / "secret.jpg", tree / "media" / "file.jpg");
  const std::string absolute = (root / "outside" / "secret.jpg").string();
  const std::string linked = (tree / "media" / "file.jpg").string();
  // Opening a FIFO for reading normally waits for a writer, so a lookup that simply opened this
  // name could hang.
  ASSERT_EQ(::mkfifo((tree / "media" / "pipe.jpg").c_str(), 0600), 0);
  const std::string pipe = (tree / "media" / "pipe.jpg").string();

  EXPECT_EQ(media_file_path(tree, "media/a/photo.jpg", false), tree / "media" / "a" / "photo.jpg");
  EXPECT_EQ(media_file_path(tree, "media/a", false), std::nullopt);  // a folder
  EXPECT_EQ(media_file_path(tree, "media/missing.jpg", false), std::nullopt);
  EXPECT_EQ(media_file_path(tree, "media/link/secret.jpg", false), std::nullopt);  // through a link
  EXPECT_EQ(media_file_path(tree, "media/file.jpg", false), std::nullopt);         // a link itself
  EXPECT_EQ(media_file_path(tree, absolute, false), std::nullopt);
  // The last argument admits absolute names: the same name gives nothing with false and the file
  // itself with true.
  EXPECT_EQ(media_file_path(tree, absolute, true), fs::path(absolute));
  // Admitting absolute names does not admit links; this name ends in one.
  EXPECT_EQ(media_file_path(tree, linked, true), std::nullopt);
  EXPECT_EQ(media_file_path(tree, "media/pipe.jpg", false), std::nullopt);  // a FIFO
  EXPECT_EQ(media_file_path(tree, pipe, true), std::nullopt);

  // Pictures kept on another disk: the media folder itself may be a link,
  // while links inside it still lead nowhere.
  fs::rename(tree / "media", root / "real-media");
  // The links inside the folder point to root/outside, which has not moved, so they still have
  // real targets after the rename.
  fs::create_directory_symlink(root / "real-media", tree / "media");
  // The answer keeps the spelling through tree/media and does not show the link's target,
  // real-media.
  EXPECT_EQ(media_file_path(tree, "media/a/photo.jpg", false), tree / "media" / "a" / "photo.jpg");
  EXPECT_EQ(media_file_path(tree, "media/link/secret.jpg", false), std::nullopt);
  EXPECT_EQ(media_file_path(tree, "media/file.jpg", false), std::nullopt);
  // With media now linked to root/real-media, the system would follow ".." from there to root,
  // where outside/secret.jpg exists. The refusal therefore has to come from the name and not from
  // a missing file. The next name climbs out of media/a to the same place.
  EXPECT_EQ(media_file_path(tree, "media/../outside/secret.jpg", false), std::nullopt);
  EXPECT_EQ(media_file_path(tree, "media/a/../../outside/secret.jpg", false), std::nullopt);
  // A media "folder" that links to a file is no folder.
  fs::remove(tree / "media");
  // The remove above took away only the link; real-media and its files are still there.
  fs::create_symlink(root / "outside" / "secret.jpg", tree / "media");
  EXPECT_EQ(media_file_path(tree, "media/a/photo.jpg", false), std::nullopt);
  fs::remove_all(root);
}

}  // namespace
}  // namespace qvl::store
