// SipHash-1-3 against vectors of independent implementations: messages of
// the bytes 00, 01, 02, … of every length across two words, under zero keys
// and under one other key, and the text fingerprint with its closing 0xFF.
#include "qvl/core/siphash.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace qvl::core {
namespace {

std::string counting_bytes(std::size_t length) {
  std::string bytes;
  for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

TEST(SipHash13, MatchesTheVectorsUnderZeroKeys) {
  const std::uint64_t expected[] = {
      0xd1fba762150c532cULL, 0x68a914128e01e473ULL, 0x010bac45c41e3669ULL, 0x4d4c9a4a8ef6e0adULL, 0x7cc43f98813e4dbdULL,
      0x5abe2169dff36275ULL, 0xe3c25f87624f1cdbULL, 0x2f098ab0c751325aULL, 0xead411e67ebe2eeaULL, 0x75927f9d95124362ULL,
      0xaf9f77a65ab51a1dULL, 0xfe64ce8b6617fcffULL, 0xa6baf4fb0f9fe1c2ULL, 0xa0cf3211850f8e0dULL, 0x7f86049379fbfe67ULL,
      0xf30eb725bb91c9eaULL, 0x8972188433a5c5b7ULL,
  };
  for (std::size_t length = 0; length < std::size(expected); ++length)
    EXPECT_EQ(siphash13(0, 0, counting_bytes(length)), expected[length]) << "length " << length;
}

TEST(SipHash13, MatchesTheVectorsUnderAKey) {
  const std::uint64_t k0 = 0xaed66ce184be2329ULL;
  const std::uint64_t k1 = 0xebe9bbf1f1499052ULL;
  EXPECT_EQ(siphash13(k0, k1, counting_bytes(1)), 0xecd3e5afcecda4b9ULL);
  EXPECT_EQ(siphash13(k0, k1, counting_bytes(8)), 0xc0b5739e7e28dd01ULL);
  EXPECT_EQ(siphash13(k0, k1, counting_bytes(15)), 0xfa87985f39e97a53ULL);
}

TEST(SipHash13, TextFingerprintsAreSixteenHexDigits) {
  EXPECT_EQ(hash_display_text(""), "30406ea523c53def");
  EXPECT_EQ(hash_display_text("a"), "719b50b9a4f0e9f3");
  EXPECT_EQ(hash_display_text("{\"id\":1,\"name\":\"Leeds\"}"), "cd27918c25f7ab9d");
  EXPECT_EQ(hash_display_text("Z\u00fcrich"), "9fb824a17a56591e");
}

}  // namespace
}  // namespace qvl::core
