// The rules for a place typed as one line ("Locality, Region, Country"):
// how it is split into jurisdiction parts and when it is refused. Every
// command that stores a typed place runs it first.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::core {

//! The most parts a place text may have.
inline constexpr std::size_t max_place_parts = 6;

//! The most characters (scalar values) one place part may have.
inline constexpr std::size_t max_place_part_length = 100;

//! Splits a typed place at its commas into parts, smallest jurisdiction
//! first, with white space collapsed and empty parts dropped. On failure
//! gives the message to show the user: no part, more than six parts, a part
//! over 100 characters, or a part without a letter (the first failing part
//! decides).
[[nodiscard]] std::expected<std::vector<std::string>, std::string> parse_place_input(std::string_view text);

}  // namespace qvl::core
