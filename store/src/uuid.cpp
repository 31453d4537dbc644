// Version-4 UUIDs from OpenSSL's secure random generator.
#include "qvl/store/uuid.hpp"

#include <openssl/rand.h>

#include <array>
#include <cstdint>

namespace qvl::store {

// Draws 16 random bytes, overwrites the six bits that mark version and variant, and writes them as
// 36 characters of lowercase hex.
std::expected<std::string, StoreError> new_uuid_v4() {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    return std::unexpected(StoreError::message("the system random source failed"));
  }
  // A random 0xAB becomes 0x4B here: the low four bits stay random.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The dashes split the digits 8-4-4-4-12.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += hex[bytes[i] >> 4];
    text += hex[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace qvl::store
