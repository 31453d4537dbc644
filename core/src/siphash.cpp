// SipHash-1-3 over a byte string, after the algorithm's reference
// description: four 64-bit lanes started from the key and four constants,
// one SipRound per little-endian message word, a last word holding the
// remaining bytes and the length modulo 256 in its top byte, then 0xFF into
// the third lane and three more rounds.
#include "qvl/core/siphash.hpp"

#include <bit>
#include <cstddef>

#include <fmt/format.h>

namespace qvl::core {

namespace {

struct Lanes {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  void compress(std::uint64_t word) {
    v3 ^= word;
    round();
    v0 ^= word;
  }
};

std::uint64_t little_endian_word(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < count; ++i)
    word |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return word;
}

}  // namespace

std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::string_view bytes) {
  Lanes lanes{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
              k1 ^ 0x7465646279746573ULL};
  const std::size_t whole = bytes.size() - bytes.size() % 8;
  for (std::size_t at = 0; at < whole; at += 8) lanes.compress(little_endian_word(bytes, at, 8));
  std::uint64_t last = little_endian_word(bytes, whole, bytes.size() - whole);
  last |= static_cast<std::uint64_t>(bytes.size() & 0xff) << 56;
  lanes.compress(last);
  lanes.v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) lanes.round();
  return lanes.v0 ^ lanes.v1 ^ lanes.v2 ^ lanes.v3;
}

std::string hash_display_text(std::string_view text) {
  std::string bytes(text);
  bytes.push_back('\xff');
  return fmt::format("{:016x}", siphash13(0, 0, bytes));
}

}  // namespace qvl::core
