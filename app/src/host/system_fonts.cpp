// The fixed list of system font files the page may read, and their reading.
#include "qvl/app/host/system_fonts.hpp"

#include <array>
#include <fstream>
#include <iterator>

namespace qvl::app::host {

namespace {

constexpr std::string_view system_fonts_prefix = "/system-fonts/";
constexpr std::string_view noto_core = "/usr/share/fonts/truetype/noto/";
constexpr std::string_view noto_cjk = "/usr/share/fonts/opentype/noto/";
constexpr std::array<std::string_view, 2> weights{"-Regular", "-Bold"};

// A face the page may read, by the file stem both of its weights share.
struct FontStem {
  std::string_view stem;       // "NotoSansArabic"
  std::string_view extension;  // ".ttf", or ".ttc" for a collection
  std::string_view folder;     // the package's folder
};

// Per script the sans and the serif face of fonts-noto-core, then the
// collections of fonts-noto-cjk; ordered by stem.
constexpr std::array<FontStem, 38> stems{{
    {"NotoNaskhArabic", ".ttf", noto_core},    {"NotoSansArabic", ".ttf", noto_core},
    {"NotoSansArmenian", ".ttf", noto_core},   {"NotoSansBengali", ".ttf", noto_core},
    {"NotoSansCJK", ".ttc", noto_cjk},         {"NotoSansDevanagari", ".ttf", noto_core},
    {"NotoSansEthiopic", ".ttf", noto_core},   {"NotoSansGeorgian", ".ttf", noto_core},
    {"NotoSansGujarati", ".ttf", noto_core},   {"NotoSansGurmukhi", ".ttf", noto_core},
    {"NotoSansHebrew", ".ttf", noto_core},     {"NotoSansKannada", ".ttf", noto_core},
    {"NotoSansKhmer", ".ttf", noto_core},      {"NotoSansLao", ".ttf", noto_core},
    {"NotoSansMalayalam", ".ttf", noto_core},  {"NotoSansMyanmar", ".ttf", noto_core},
    {"NotoSansSinhala", ".ttf", noto_core},    {"NotoSansTamil", ".ttf", noto_core},
    {"NotoSansTelugu", ".ttf", noto_core},     {"NotoSansThai", ".ttf", noto_core},
    {"NotoSerifArmenian", ".ttf", noto_core},  {"NotoSerifBengali", ".ttf", noto_core},
    {"NotoSerifCJK", ".ttc", noto_cjk},        {"NotoSerifDevanagari", ".ttf", noto_core},
    {"NotoSerifEthiopic", ".ttf", noto_core},  {"NotoSerifGeorgian", ".ttf", noto_core},
    {"NotoSerifGujarati", ".ttf", noto_core},  {"NotoSerifGurmukhi", ".ttf", noto_core},
    {"NotoSerifHebrew", ".ttf", noto_core},    {"NotoSerifKannada", ".ttf", noto_core},
    {"NotoSerifKhmer", ".ttf", noto_core},     {"NotoSerifLao", ".ttf", noto_core},
    {"NotoSerifMalayalam", ".ttf", noto_core}, {"NotoSerifMyanmar", ".ttf", noto_core},
    {"NotoSerifSinhala", ".ttf", noto_core},   {"NotoSerifTamil", ".ttf", noto_core},
    {"NotoSerifTelugu", ".ttf", noto_core},    {"NotoSerifThai", ".ttf", noto_core},
}};

// Joins the parts into the file name: stem "NotoSansArabic" with "-Bold" gives
// "NotoSansArabic-Bold.ttf", and the folder put before it gives the path.
SystemFont font_of(const FontStem& stem, std::string_view weight) {
  std::string name = std::string(stem.stem) + std::string(weight) + std::string(stem.extension);
  // `name` is copied, not moved, into the first field, because the second initializer is evaluated
  // after it and still reads it.
  return {name, std::string(stem.folder) + name};
}

}  // namespace

// Lists both weights of each stem, regular before bold, so 38 stems give 76 entries. The disk is
// not consulted: a listed font may not be installed, which shows only when `read_system_font`
// fails.
std::vector<SystemFont> system_fonts() {
  std::vector<SystemFont> fonts;
  for (const FontStem& stem : stems) {
    for (std::string_view weight : weights) fonts.push_back(font_of(stem, weight));
  }
  return fonts;
}

// Tests the prefix alone, so a path can pass here and still name no font; `system_font_for`
// decides that.
bool is_system_font_path(std::string_view path) { return path.starts_with(system_fonts_prefix); }

// Builds each listed name and compares it whole with the text after the prefix. The path of the
// result therefore comes from the table, never from the request: "/system-fonts/../x" equals no
// listed name and gives none.
std::optional<SystemFont> system_font_for(std::string_view path) {
  if (!is_system_font_path(path)) return std::nullopt;
  const std::string_view name = path.substr(system_fonts_prefix.size());
  for (const FontStem& stem : stems) {
    for (std::string_view weight : weights) {
      SystemFont font = font_of(stem, weight);
      if (font.name == name) return font;
    }
  }
  return std::nullopt;
}

// Judged by the extension alone; a name that does not end in ".ttc" counts as a single TrueType
// face.
std::string_view system_font_type(const SystemFont& font) {
  return font.name.ends_with(".ttc") ? "font/collection" : "font/ttf";
}

std::expected<std::string, std::string> read_system_font(const SystemFont& font) {
  std::ifstream in{font.path, std::ios::binary};
  if (!in) return std::unexpected("Could not read " + font.path);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // An empty file is reported with the same text as one that cannot be opened, so a successful
  // result holds at least one byte.
  if (in.bad() || bytes.empty()) return std::unexpected("Could not read " + font.path);
  return bytes;
}

}  // namespace qvl::app::host
