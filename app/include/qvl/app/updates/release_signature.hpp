// The signature check of a downloaded release: a minisign-style Ed25519
// signature over the whole download (or over its BLAKE2b-512 digest), with
// a signed trusted comment that must name the release's version, so that a
// manifest cannot pair a new version number with an older signed release.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace qvl::app::updates {

//! Checks `signature` (the base64 text of a four-line signature file) over
//! `bytes` with `public_key` (the base64 text of a two-line public-key
//! file) and the version the manifest announced. Fails with "The signature
//! verification failed", "The signature was created with a different key
//! than the one provided", "Unexpected signature algorithm", a text saying
//! what could not be decoded, "The signature's trusted comment does not
//! name a version", or the text of a version mismatch.
[[nodiscard]] std::expected<void, std::string> verify_release_signature(std::string_view bytes,
                                                                        std::string_view signature,
                                                                        std::string_view public_key,
                                                                        std::string_view announced_version);

}  // namespace qvl::app::updates
