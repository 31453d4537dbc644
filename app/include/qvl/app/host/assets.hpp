// The front end built into the program: every file of the built front-end
// folder, brotli-compressed at build time, keyed by its path ("/index.html",
// "/assets/…"), with the content-security hash of each script. The program
// needs no files beside itself to show its interface.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qvl::app::host {

//! One embedded file.
struct Asset {
  std::string_view path;                 //!< "/" and the path inside the front-end folder
  std::span<const std::uint8_t> brotli;  //!< the file's bytes, brotli-compressed
};

//! The table built into the program, ordered by path.
std::span<const Asset> embedded_assets();

//! "'sha256-<base64>'" of each embedded ".js" and ".mjs" file's bytes, in
//! the order the build walked the folder.
std::span<const std::string_view> embedded_script_hashes();

//! The asset of a path in a table ordered by path; none when absent.
const Asset* find_asset(std::span<const Asset> table, std::string_view path);

//! The asset a request path is answered with: the path itself, the path
//! and ".html", the path and "/index.html", else "/index.html" — so a path
//! that names no file shows the page. None only for a table without a page.
const Asset* asset_for_request(std::span<const Asset> table, std::string_view path);

//! The media type by the path's extension (HTML, SVG, scripts for ".js"
//! and ".mjs", CSS, WOFF2, WOFF, JSON, PNG); "application/octet-stream"
//! for anything else.
std::string_view media_type_for(std::string_view path);

//! The asset's bytes decompressed; none when the stored data is damaged.
std::optional<std::string> decompress_asset(const Asset& asset);

}  // namespace qvl::app::host
