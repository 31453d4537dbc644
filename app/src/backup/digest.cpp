// SHA-256 through OpenSSL's EVP interface, kept out of the header so that
// only this file sees OpenSSL.
#include "qvl/app/backup/digest.hpp"

#include <openssl/evp.h>

#include <cassert>
#include <cerrno>
#include <utility>
#include <vector>

namespace qvl::app::backup {

// Computes SHA-256 digests over one owned OpenSSL context: bytes go in through update(), finish()
// ends the calculation, and to_hex() renders the result. sha256_of_open_file() runs that sequence
// over a file in reads of up to 8192 bytes, and file_sha256_hex() adds the opening and the hex
// text. HashingReader instead digests bytes while another consumer reads them through it.
Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
  // Allocation or initialisation failing here means the process is out of
  // memory or OpenSSL is broken; neither is a user error.
  [[maybe_unused]] int ok = ctx_ != nullptr ? EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) : 0;
  assert(ok == 1);
}

// The source is left with a null context, so its destructor frees nothing and the context has one
// owner. A moved-from object must not be updated or finished.
Sha256::Sha256(Sha256&& other) noexcept : ctx_(std::exchange(other.ctx_, nullptr)) {}

Sha256::~Sha256() { EVP_MD_CTX_free(ctx_); }

void Sha256::update(std::span<const std::uint8_t> bytes) {
  if (!bytes.empty()) EVP_DigestUpdate(ctx_, bytes.data(), bytes.size());
}

// Ends the calculation without starting a new one, so call it once and feed no bytes afterwards.
std::array<std::uint8_t, 32> Sha256::finish() {
  std::array<std::uint8_t, 32> out{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx_, out.data(), &length);
  assert(length == out.size());
  return out;
}

std::string Sha256::finish_hex() {
  auto digest = finish();
  return to_hex(digest);
}

std::string to_hex(std::span<const std::uint8_t> digest) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(digest.size() * 2);
  for (std::uint8_t byte : digest) {
    // High half first: 0x3A gives "3a".
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 0x0F]);
  }
  return out;
}

// Nothing rewinds the file, so the digest covers what is read from here on.
std::expected<std::array<std::uint8_t, 32>, std::error_code> sha256_of_open_file(zip::File& file) {
  Sha256 digest;
  std::vector<std::uint8_t> buffer(8192);
  for (;;) {
    auto got = file.read(buffer);
    if (!got) {
      if (got.error() == std::errc::interrupted) continue;
      return std::unexpected(got.error());
    }
    if (*got == 0) break;
    // A read may fill only part of the buffer; the rest still holds older bytes.
    digest.update(std::span(buffer).first(*got));
  }
  return digest.finish();
}

std::expected<std::string, std::error_code> file_sha256_hex(const std::filesystem::path& path) {
  auto file = zip::File::open_read(path);
  if (!file) return std::unexpected(file.error());
  auto digest = sha256_of_open_file(*file);
  if (!digest) return std::unexpected(digest.error());
  return to_hex(*digest);
}

// Digests only the bytes delivered; a failed read leaves the digest as it was.
std::expected<std::size_t, std::error_code> HashingReader::read(std::span<std::uint8_t> out) {
  auto got = file_.read(out);
  if (got) digest_.update(out.first(*got));
  return got;
}

}  // namespace qvl::app::backup
