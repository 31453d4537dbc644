// The system fonts the page may read: only names on the fixed list, never a
// path, and the files' own bytes.
#include "qvl/app/host/system_fonts.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace qvl::app::host {
namespace {

// Follows a request path through system_font_for to a font's entry, and from there to its media
// type and its bytes. The lookup is tried with each listed name and with paths that come close to
// one. The tests read the installed Noto files, so the machine needs them.
TEST(SystemFonts, OnlyANameOnTheListNamesAFont) {
  for (const SystemFont& font : system_fonts()) {
    const auto found = system_font_for("/system-fonts/" + font.name);
    ASSERT_TRUE(found) << font.name;
    EXPECT_EQ(found->path, font.path);
    EXPECT_EQ(font.path.substr(font.path.rfind('/') + 1), font.name);
    EXPECT_TRUE(font.path.starts_with("/usr/share/fonts/")) << font.path;
    EXPECT_TRUE(std::filesystem::is_regular_file(font.path))
        << font.path << " (fonts-noto-core and fonts-noto-cjk hold every face)";
  }
  // Near misses: an empty name, a climb out of the folder, a full path, a trailing slash, other
  // letter case, another ending, another prefix.
  for (const char* path : {"/system-fonts/", "/system-fonts/../../etc/passwd",
                           "/system-fonts//usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf",
                           "/system-fonts/NotoSansHebrew-Regular.ttf/", "/system-fonts/notosanshebrew-regular.ttf",
                           "/system-fonts/NotoSans-Regular.ttf", "/system-fonts/NotoSansHebrew-Regular.ttc",
                           "/system-fonts/NotoSansHebrew-Italic.ttf", "/system-fonts/NotoSansHebrew",
                           "/NotoSansHebrew-Regular.ttf", "/assets/NotoSansHebrew-Regular.ttf"}) {
    EXPECT_FALSE(system_font_for(path)) << path;
  }
  // This asks only about the prefix, so an unlisted name passes here although system_font_for
  // finds no font for it.
  EXPECT_TRUE(is_system_font_path("/system-fonts/no-such.ttf"));
  EXPECT_FALSE(is_system_font_path("/index.html"));
}

TEST(SystemFonts, AFontIsReadWholeWithItsMediaType) {
  const auto face = system_font_for("/system-fonts/NotoSansHebrew-Regular.ttf");
  const auto collection = system_font_for("/system-fonts/NotoSansCJK-Bold.ttc");
  ASSERT_TRUE(face);
  ASSERT_TRUE(collection);
  EXPECT_EQ(collection->path, "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc");
  EXPECT_EQ(system_font_type(*face), "font/ttf");
  EXPECT_EQ(system_font_type(*collection), "font/collection");
  auto bytes = read_system_font(*face);
  ASSERT_TRUE(bytes) << bytes.error();
  // The length is given because the text begins with a zero byte, which would otherwise end it at
  // once.
  EXPECT_EQ(bytes->substr(0, 4), std::string("\0\1\0\0", 4));

  // Built by hand, since the lookup gives out listed fonts only.
  const SystemFont missing{"NoSuch.ttf", "/usr/share/fonts/no-such-folder/NoSuch.ttf"};
  auto failed = read_system_font(missing);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Could not read /usr/share/fonts/no-such-folder/NoSuch.ttf");
}

}  // namespace
}  // namespace qvl::app::host
