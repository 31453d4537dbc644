// The fixed list of system font files the page may read, and their reading.
#include "qvl/app/host/system_fonts.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

namespace qvl::app::host {

namespace {

constexpr std::string_view system_fonts_prefix = "/system-fonts/";

// Ordered by name for the lookup.
constexpr std::array<SystemFont, 12> fonts{{
    {"NotoNaskhArabic-Bold.ttf", "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Bold.ttf"},
    {"NotoNaskhArabic-Regular.ttf", "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf"},
    {"NotoSansArabic-Bold.ttf", "/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf"},
    {"NotoSansArabic-Regular.ttf", "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"},
    {"NotoSansCJK-Bold.ttc", "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"},
    {"NotoSansCJK-Regular.ttc", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"},
    {"NotoSansHebrew-Bold.ttf", "/usr/share/fonts/truetype/noto/NotoSansHebrew-Bold.ttf"},
    {"NotoSansHebrew-Regular.ttf", "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf"},
    {"NotoSerifCJK-Bold.ttc", "/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc"},
    {"NotoSerifCJK-Regular.ttc", "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc"},
    {"NotoSerifHebrew-Bold.ttf", "/usr/share/fonts/truetype/noto/NotoSerifHebrew-Bold.ttf"},
    {"NotoSerifHebrew-Regular.ttf", "/usr/share/fonts/truetype/noto/NotoSerifHebrew-Regular.ttf"},
}};

}  // namespace

std::span<const SystemFont> system_fonts() { return fonts; }

bool is_system_font_path(std::string_view path) { return path.starts_with(system_fonts_prefix); }

const SystemFont* system_font_for(std::string_view path) {
  if (!is_system_font_path(path)) return nullptr;
  const std::string_view name = path.substr(system_fonts_prefix.size());
  const auto it = std::ranges::lower_bound(fonts, name, {}, &SystemFont::name);
  if (it == fonts.end() || it->name != name) return nullptr;
  return &*it;
}

std::string_view system_font_type(const SystemFont& font) {
  return font.name.ends_with(".ttc") ? "font/collection" : "font/ttf";
}

std::expected<std::string, std::string> read_system_font(const SystemFont& font) {
  std::ifstream in{std::string(font.path), std::ios::binary};
  if (!in) return std::unexpected("Could not read " + std::string(font.path));
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad() || bytes.empty()) return std::unexpected("Could not read " + std::string(font.path));
  return bytes;
}

}  // namespace qvl::app::host
