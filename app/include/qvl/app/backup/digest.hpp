// SHA-256 as backups use it: a running digest, the digest of a whole file,
// and a reader that hashes what it hands to the ZIP writer. Digests travel
// as 64 lower-case hexadecimal digits and are compared byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include "qvl/zip/file.hpp"

struct evp_md_ctx_st;

namespace qvl::app::backup {

//! A running SHA-256 digest. Move-only.
class Sha256 {
 public:
  Sha256();
  Sha256(Sha256&& other) noexcept;
  Sha256& operator=(Sha256&&) = delete;
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  ~Sha256();

  //! Adds bytes to the digest.
  void update(std::span<const std::uint8_t> bytes);
  //! The digest of everything added; the object must not be used afterwards.
  std::array<std::uint8_t, 32> finish();
  //! finish() as 64 lower-case hexadecimal digits.
  std::string finish_hex();

 private:
  evp_md_ctx_st* ctx_ = nullptr;  //!< OpenSSL's digest state
};

//! The 32 bytes of a digest as 64 lower-case hexadecimal digits.
std::string to_hex(std::span<const std::uint8_t> digest);

//! The SHA-256 of the whole file at `path` in lower-case hexadecimal; the
//! system error when the file cannot be opened or read.
[[nodiscard]] std::expected<std::string, std::error_code> file_sha256_hex(const std::filesystem::path& path);

//! The SHA-256 of the rest of an open file, read at its position in pieces
//! of 8 KiB (interrupted reads repeated); the system error on failure.
[[nodiscard]] std::expected<std::array<std::uint8_t, 32>, std::error_code> sha256_of_open_file(zip::File& file);

//! Reads from an open file and adds every byte it returns to a digest. A
//! read error is returned unchanged and adds nothing.
class HashingReader {
 public:
  //! Reads from `file`, which must outlive the reader.
  explicit HashingReader(zip::File& file) : file_(file) {}

  //! Up to `out.size()` bytes from the file: their count (0 at the end) or
  //! the system error.
  [[nodiscard]] std::expected<std::size_t, std::error_code> read(std::span<std::uint8_t> out);
  //! The digest of everything read, in lower-case hexadecimal.
  std::string finish_hex() { return digest_.finish_hex(); }

 private:
  zip::File& file_;  //!< the source
  Sha256 digest_;    //!< bytes returned so far
};

}  // namespace qvl::app::backup
