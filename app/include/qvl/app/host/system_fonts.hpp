// The system's font files the page may read: the Noto faces of Debian's
// fonts-noto-core and fonts-noto-cjk packages that draw, in printed PDFs,
// the letters the front end's own fonts lack (Arabic, Hebrew, Chinese,
// Japanese, Korean). Both hosts answer "GET /system-fonts/<name>" from this
// fixed list, read-only; no other name, and no path, is ever opened.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::app::host {

//! One font file the page may read.
struct SystemFont {
  std::string name;  //!< the file name the page asks for
  std::string path;  //!< where the Debian package installs it
};

//! Every file the page may read: each face of the list in its regular and
//! bold weight.
std::vector<SystemFont> system_fonts();

//! The font a request path names: "/system-fonts/" and a name on the list.
//! None for any other path.
std::optional<SystemFont> system_font_for(std::string_view path);

//! True when a request path lies under "/system-fonts/", on the list or not.
bool is_system_font_path(std::string_view path);

//! The media type of a font file: "font/collection" or "font/ttf".
std::string_view system_font_type(const SystemFont& font);

//! The font file's bytes; the error names the file when it cannot be read
//! (the package that holds it is not installed).
[[nodiscard]] std::expected<std::string, std::string> read_system_font(const SystemFont& font);

}  // namespace qvl::app::host
