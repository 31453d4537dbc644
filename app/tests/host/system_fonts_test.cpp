// The system fonts the page may read: only names on the fixed list, never a
// path, and the files' own bytes.
#include "qvl/app/host/system_fonts.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace qvl::app::host {
namespace {

TEST(SystemFonts, OnlyANameOnTheListNamesAFont) {
  EXPECT_TRUE(std::ranges::is_sorted(system_fonts(), {}, &SystemFont::name));
  for (const SystemFont& font : system_fonts()) {
    const SystemFont* found = system_font_for("/system-fonts/" + std::string(font.name));
    ASSERT_NE(found, nullptr) << font.name;
    EXPECT_EQ(found->path.substr(found->path.rfind('/') + 1), font.name);
    EXPECT_TRUE(found->path.starts_with("/usr/share/fonts/")) << found->path;
  }
  for (const char* path : {"/system-fonts/", "/system-fonts/../../etc/passwd", "/system-fonts//usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf",
                           "/system-fonts/NotoSansHebrew-Regular.ttf/", "/system-fonts/notosanshebrew-regular.ttf",
                           "/system-fonts/NotoSans-Regular.ttf", "/NotoSansHebrew-Regular.ttf", "/assets/NotoSansHebrew-Regular.ttf"}) {
    EXPECT_EQ(system_font_for(path), nullptr) << path;
  }
  EXPECT_TRUE(is_system_font_path("/system-fonts/no-such.ttf"));
  EXPECT_FALSE(is_system_font_path("/index.html"));
}

TEST(SystemFonts, AFontIsReadWholeWithItsMediaType) {
  const SystemFont* face = system_font_for("/system-fonts/NotoSansHebrew-Regular.ttf");
  const SystemFont* collection = system_font_for("/system-fonts/NotoSansCJK-Regular.ttc");
  ASSERT_NE(face, nullptr);
  ASSERT_NE(collection, nullptr);
  EXPECT_EQ(system_font_type(*face), "font/ttf");
  EXPECT_EQ(system_font_type(*collection), "font/collection");
  auto bytes = read_system_font(*face);
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(bytes->substr(0, 4), std::string("\0\1\0\0", 4));

  const SystemFont missing{"NoSuch.ttf", "/usr/share/fonts/no-such-folder/NoSuch.ttf"};
  auto failed = read_system_font(missing);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Could not read /usr/share/fonts/no-such-folder/NoSuch.ttf");
}

}  // namespace
}  // namespace qvl::app::host
