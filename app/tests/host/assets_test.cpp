// The embedded front end: the lookup order that makes every path show the
// page, the media types, the unpacked bytes and the script hashes.
#include "qvl/app/host/assets.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>

namespace qvl::app::host {
namespace {

TEST(Assets, ARequestPathFallsBackToItsHtmlItsIndexAndThenThePage) {
  // Lookup goes by path alone, so the contents can stay empty. The entries are in path order, as
  // the built-in table's must be.
  const std::array<Asset, 4> table{{{"/a.html", {}}, {"/b/index.html", {}}, {"/index.html", {}}, {"/x.js", {}}}};
  struct Case {
    const char* request;
    const char* served;
  };
  const Case cases[] = {
      {"/x.js", "/x.js"},
      {"/a", "/a.html"},
      {"/b", "/b/index.html"},
      {"/b/", "/b/index.html"},
      {"/", "/index.html"},
      {"/no/such.css", "/index.html"},
      {"/index.html", "/index.html"},
  };
  for (const auto& c : cases) {
    const Asset* hit = asset_for_request(table, c.request);
    ASSERT_NE(hit, nullptr) << c.request;
    EXPECT_EQ(hit->path, c.served) << c.request;
  }
  // The first entry alone is /a.html, so there is no page left to fall back on and the answer is
  // null.
  EXPECT_EQ(asset_for_request(std::span<const Asset>(table).first(1), "/missing"), nullptr);
  // find_asset takes exact paths only; the fallbacks belong to asset_for_request.
  EXPECT_EQ(find_asset(table, "/a"), nullptr);
}

TEST(Assets, MediaTypesFollowTheExtension) {
  struct Case {
    const char* path;
    const char* type;
  };
  // Text types carry their charset, and an unknown extension is served as plain bytes.
  const Case cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/favicon.svg", "image/svg+xml"},
      {"/assets/index-1.js", "text/javascript; charset=utf-8"},
      {"/w.mjs", "text/javascript; charset=utf-8"},
      {"/s.css", "text/css; charset=utf-8"},
      {"/f.woff2", "font/woff2"},
      {"/f.woff", "font/woff"},
      {"/data.bin", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(media_type_for(c.path), c.type) << c.path;
}

TEST(Assets, TheBuiltInTableHoldsThePageAndAHashForEveryScript) {
  const auto table = embedded_assets();
  ASSERT_FALSE(table.empty());
  EXPECT_TRUE(std::ranges::is_sorted(table, {}, &Asset::path));
  const Asset* page = asset_for_request(table, "/");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->path, "/index.html");
  auto html = decompress_asset(*page);
  ASSERT_TRUE(html);
  EXPECT_NE(html->find("<title>Quorvel</title>"), std::string::npos);

  std::vector<std::string> expected;
  for (const Asset& asset : table) {
    // Unpacked before the extension is looked at, so a broken style sheet or font fails the test
    // too.
    auto bytes = decompress_asset(asset);
    ASSERT_TRUE(bytes) << asset.path;
    if (!asset.path.ends_with(".js") && !asset.path.ends_with(".mjs")) continue;
    unsigned char digest[SHA256_DIGEST_LENGTH];
    // The hash covers the unpacked script, since a browser checks the text it would run and not
    // the compressed bytes.
    SHA256(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size(), digest);
    // Base64 turns the 32 digest bytes into 44 characters, and EVP_EncodeBlock adds a closing zero
    // byte that its returned length leaves out.
    unsigned char encoded[64];
    const int length = EVP_EncodeBlock(encoded, digest, SHA256_DIGEST_LENGTH);
    expected.push_back("'sha256-" + std::string(reinterpret_cast<char*>(encoded), static_cast<std::size_t>(length)) +
                       "'");
  }
  std::vector<std::string> hashes(embedded_script_hashes().begin(), embedded_script_hashes().end());
  // Both sides are sorted because only the set matters; a hash without a script fails as much as a
  // script without a hash.
  std::ranges::sort(expected);
  std::ranges::sort(hashes);
  EXPECT_EQ(hashes, expected);
  // 8 characters for the opening quote and sha256-, 44 of Base64 and the closing quote make 53.
  for (const auto& hash : hashes) EXPECT_EQ(hash.size(), 53u);

  // Half a Brotli stream must give no result rather than the part that could be unpacked.
  const Asset damaged{"/x", page->brotli.first(page->brotli.size() / 2)};
  EXPECT_EQ(decompress_asset(damaged), std::nullopt);
}

}  // namespace
}  // namespace qvl::app::host
