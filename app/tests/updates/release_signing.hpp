// A throw-away release signing key for the tests, made at run time with
// libsodium, and signatures in the layout the updater reads: the public key
// and each signature as base64 text of a minisign-style file.
#pragma once

#include <sodium.h>

#include <array>
#include <string>
#include <string_view>

namespace qvl::app::updates::testing {

inline std::string to_base64(std::string_view bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

class ReleaseSigner {
 public:
  ReleaseSigner() {
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(public_key_.data(), secret_key_.data());
    randombytes_buf(key_id_.data(), key_id_.size());
  }

  //! The public key as the updater's setting holds it.
  std::string public_key_setting() const {
    const std::string line = "Ed" + bytes(key_id_) + bytes(public_key_);
    return to_base64("untrusted comment: minisign public key\n" + to_base64(line) + "\n");
  }

  //! A signature of `data` whose trusted comment is `comment`; `prehashed`
  //! signs the BLAKE2b-512 digest; `algorithm` may be forged.
  std::string sign(std::string_view data, std::string_view comment, bool prehashed = false,
                   std::string_view algorithm = "") const {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    std::string_view message = data;
    if (prehashed) {
      crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                         nullptr, 0);
      message = std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size());
    }
    const std::string signature = detached(message);
    const std::string global = detached(signature + std::string(comment));
    const std::string alg = algorithm.empty() ? (prehashed ? "ED" : "Ed") : std::string(algorithm);
    return to_base64("untrusted comment: signature from minisign secret key\n" +
                     to_base64(alg + bytes(key_id_) + signature) + "\ntrusted comment: " + std::string(comment) + "\n" +
                     to_base64(global) + "\n");
  }

 private:
  template <std::size_t N>
  static std::string bytes(const std::array<unsigned char, N>& a) {
    return std::string(reinterpret_cast<const char*>(a.data()), N);
  }
  std::string detached(std::string_view message) const {
    std::array<unsigned char, crypto_sign_BYTES> sig{};
    crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         secret_key_.data());
    return bytes(sig);
  }

  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key_{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key_{};
  std::array<unsigned char, 8> key_id_{};
};

}  // namespace qvl::app::updates::testing
