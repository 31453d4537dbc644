// The release signature check on libsodium. Layout of the two files, each
// carried as base64 text:
//   public key:  "untrusted comment: …" / base64("Ed" ‖ key id[8] ‖ key[32])
//   signature:   "untrusted comment: …" / base64(alg[2] ‖ key id[8] ‖ sig[64])
//                "trusted comment: …"   / base64(sig over sig[64] ‖ comment)
// alg "Ed" signs the bytes themselves, "ED" their BLAKE2b-512 digest.
#include "qvl/app/updates/release_signature.hpp"

#include <array>
#include <optional>
#include <vector>

#include <fmt/format.h>
#include <sodium.h>

#include "qvl/core/unicode.hpp"

namespace qvl::app::updates {

namespace {

// Checks that a release's bytes were signed by the holder of the given public key and that the
// signature names the announced version. Both inputs are decoded twice, first the whole file and
// then the base64 lines inside it. One signature covers the release bytes or their digest, and a
// second covers the first signature together with the trusted comment. The version is read from
// that comment only after both have verified, and each failure returns its own message.
constexpr std::string_view trusted_prefix = "trusted comment: ";
constexpr std::size_t key_id_size = 8;

std::optional<std::string> decode_base64(std::string_view text) {
  text = core::trim_ascii_space(text);
  // Decoded bytes are fewer than the base64 characters, so a buffer of the text's size is large
  // enough; it is cut to the real length afterwards.
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  // With no ignored characters and no end pointer, libsodium fails on any character that is not
  // base64, so a line break inside the text gives nullopt.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(length);
  return out;
}

// The views point into the given text, which must outlive them. A final line break adds no empty
// line: "a\nb\n" gives two lines.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Reads a fixed 64 bytes of signature and 32 bytes of key without looking at the views' sizes, so
// callers must check those lengths first.
bool verify(std::string_view signature, std::string_view message, std::string_view key) {
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                     reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                     reinterpret_cast<const unsigned char*>(key.data())) == 0;
}

// The value after "version:" in the trusted comment, whose fields are
// separated by white space ("timestamp:… file:… version:0.6.0").
std::optional<std::string_view> signed_version(std::string_view comment) {
  // The first matching field wins, and 8 is the length of "version:", so "version:0.6.0" gives
  // "0.6.0".
  for (std::string_view field : core::split_white_space(comment))
    if (field.starts_with("version:")) return field.substr(8);
  return std::nullopt;
}

}  // namespace

std::expected<void, std::string> verify_release_signature(std::string_view bytes, std::string_view signature,
                                                          std::string_view public_key,
                                                          std::string_view announced_version) {
  // libsodium must be initialised before use; calling this again later is harmless and returns 1,
  // which is why only negative values count as failure.
  if (sodium_init() < 0) return std::unexpected(std::string("The signature check could not be started"));
  const auto fail = [](std::string_view text) { return std::unexpected(std::string(text)); };

  const auto key_file = decode_base64(public_key);
  const auto key_lines = key_file ? lines_of(*key_file) : std::vector<std::string_view>{};
  // Too few lines or bad base64 both leave the key empty, so the one test below handles them. A
  // good key is 2 + 8 + 32 = 42 bytes.
  const auto key = key_lines.size() >= 2 ? decode_base64(key_lines[1]) : std::nullopt;
  if (!key || key->size() != 2 + key_id_size + crypto_sign_PUBLICKEYBYTES || !key->starts_with("Ed"))
    return fail("The public key could not be decoded");

  const auto signature_file = decode_base64(signature);
  if (!signature_file) return fail("The signature could not be decoded from base64");
  const auto lines = lines_of(*signature_file);
  const auto signature_bytes = lines.size() >= 4 ? decode_base64(lines[1]) : std::nullopt;
  const auto global_signature = lines.size() >= 4 ? decode_base64(lines[3]) : std::nullopt;
  // The order of these tests matters: signature_bytes is empty when there are fewer than four
  // lines, so lines[2] is never reached then. A good signature is 2 + 8 + 64 = 74 bytes.
  if (!signature_bytes || signature_bytes->size() != 2 + key_id_size + crypto_sign_BYTES || !global_signature ||
      global_signature->size() != crypto_sign_BYTES || !lines[2].starts_with(trusted_prefix))
    return fail("The signature file could not be decoded");

  const std::string_view algorithm = std::string_view(*signature_bytes).substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") return fail("Unexpected signature algorithm");
  // The key id is only a label, compared here to give a clearer message than a failed verification
  // would.
  if (std::string_view(*signature_bytes).substr(2, key_id_size) != std::string_view(*key).substr(2, key_id_size))
    return fail("The signature was created with a different key than the one provided");

  const std::string_view raw_key = std::string_view(*key).substr(2 + key_id_size);
  const std::string_view raw_signature = std::string_view(*signature_bytes).substr(2 + key_id_size);
  bool verified = false;
  if (algorithm == "Ed") {
    verified = verify(raw_signature, bytes, raw_key);
  } else {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                       nullptr, 0);
    verified =
        verify(raw_signature, std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()), raw_key);
  }
  const std::string_view comment = lines[2].substr(trusted_prefix.size());
  // The second signature covers the 64 raw signature bytes followed by the comment without its
  // prefix or line ending, so a comment cannot be moved to another signature.
  const std::string signed_comment = std::string(raw_signature) + std::string(comment);
  if (!verified || !verify(*global_signature, signed_comment, raw_key))
    return fail("The signature verification failed");

  // Only a version named in the signed comment binds the release to the
  // manifest; a signature without one is refused.
  const auto version = signed_version(comment);
  if (!version) return fail("The signature's trusted comment does not name a version");
  // Compared as exact text, not as semantic versions: "v0.6.0" does not match "0.6.0".
  if (*version != announced_version) {
    return std::unexpected(fmt::format(
        "The update was signed for version {} but the update endpoint announced version {}. The endpoint response "
        "may have been tampered with to force installing a different release.",
        *version, announced_version));
  }
  return {};
}

}  // namespace qvl::app::updates
