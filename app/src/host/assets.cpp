// Looking up and unpacking the embedded front end. The table itself is
// generated at build time (tools/embed_assets.cpp).
#include "qvl/app/host/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace qvl::app::host {

// Finds the embedded file for a request path, names its media type and unpacks its Brotli data.
// The lookup is a binary search, so the table must be sorted by path in ascending order; an
// unsorted table would miss entries that are there. asset_for_request builds on it by trying
// several spellings of a path in turn.
const Asset* find_asset(std::span<const Asset> table, std::string_view path) {
  auto it = std::ranges::lower_bound(table, path, {}, &Asset::path);
  if (it == table.end() || it->path != path) return nullptr;
  return &*it;
}

// "/about" is tried as itself, "/about.html", "/about/index.html" and at last "/index.html". The
// result is null only if that last page is missing too.
const Asset* asset_for_request(std::span<const Asset> table, std::string_view path) {
  std::string key(path);
  if (const Asset* hit = find_asset(table, key)) return hit;
  if (const Asset* hit = find_asset(table, key + ".html")) return hit;
  // Turns "/docs/" into "/docs", so the next try is "/docs/index.html" and not
  // "/docs//index.html".
  if (!key.empty() && key.back() == '/') key.pop_back();
  if (const Asset* hit = find_asset(table, key + "/index.html")) return hit;
  return find_asset(table, "/index.html");
}

std::string_view media_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> types{{
      {".html", "text/html; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
  }};
  for (const auto& [extension, type] : types) {
    if (path.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

std::optional<std::string> decompress_asset(const Asset& asset) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;
  std::string out;
  std::size_t available_in = asset.brotli.size();
  const std::uint8_t* next_in = asset.brotli.data();
  std::array<std::uint8_t, 65536> buffer;
  for (;;) {
    std::size_t available_out = buffer.size();
    std::uint8_t* next_out = buffer.data();
    const auto result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Appended before the result is tested, or the last piece would be lost: 150,000 bytes arrive
    // as 65,536, 65,536 and 18,928.
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
    // All input was handed over at the start, so a call for more input means truncated data and
    // fails like corrupt data.
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
  }
}

}  // namespace qvl::app::host
