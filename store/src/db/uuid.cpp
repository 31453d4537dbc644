// Version-4 UUIDs from OpenSSL's secure random generator.
#include "qvl/store/db/uuid.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdint>
#include <span>

namespace qvl::store {
namespace {

constexpr std::size_t uuid_bytes = 16;

// Each request to the random source asks for the bytes of at most this many
// UUIDs, so that the byte count always fits RAND_bytes' int.
constexpr std::size_t uuids_per_request = 4096;

std::string uuid_text(std::span<unsigned char, uuid_bytes> bytes) {
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += hex[bytes[i] >> 4];
    text += hex[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace

std::expected<std::string, StoreError> new_uuid_v4() {
  auto one = new_uuids_v4(1);
  if (!one) return std::unexpected(std::move(one).error());
  return std::move(one->front());
}

std::expected<std::vector<std::string>, StoreError> new_uuids_v4(std::size_t count) {
  std::vector<std::string> out;
  out.reserve(count);
  std::vector<unsigned char> bytes(std::min(count, uuids_per_request) * uuid_bytes);
  while (out.size() < count) {
    const std::size_t batch = std::min(count - out.size(), uuids_per_request);
    if (RAND_bytes(bytes.data(), static_cast<int>(batch * uuid_bytes)) != 1) {
      return std::unexpected(StoreError::message("the system random source failed"));
    }
    for (std::size_t i = 0; i < batch; ++i)
      out.push_back(uuid_text(std::span<unsigned char, uuid_bytes>(bytes.data() + i * uuid_bytes, uuid_bytes)));
  }
  return out;
}

}  // namespace qvl::store
