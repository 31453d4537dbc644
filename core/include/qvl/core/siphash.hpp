// SipHash-1-3: the keyed 64-bit hash with one compression round per 8-byte
// word and three finalisation rounds. The row versions of place resolution
// are its fingerprints under zero keys: they only travel from a preview to
// the apply that checks them and are compared for equality, so no secret key
// is needed and none is kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qvl::core {

//! SipHash-1-3 of the bytes under the 128-bit key (k0, k1), both halves
//! read as little-endian words as the algorithm defines.
std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::string_view bytes);

//! The fingerprint of a text: SipHash-1-3 with both keys zero over the
//! text's bytes followed by one byte 0xFF, as exactly 16 lower-case
//! hexadecimal digits.
std::string hash_display_text(std::string_view text);

}  // namespace qvl::core
