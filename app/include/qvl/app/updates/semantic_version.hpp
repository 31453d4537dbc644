// Semantic versions as the update check compares them: major, minor and
// patch numbers, then the pre-release part (a version with one is lower than
// the same version without), then the build metadata.
#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace qvl::app::updates {

//! A parsed "MAJOR.MINOR.PATCH[-pre][+build]".
struct SemanticVersion {
  std::uint64_t major = 0;  //!< first number
  std::uint64_t minor = 0;  //!< second number
  std::uint64_t patch = 0;  //!< third number
  std::string pre;          //!< the pre-release part without "-", or empty
  std::string build;        //!< the build metadata without "+", or empty

  std::strong_ordering operator<=>(const SemanticVersion& other) const;
  bool operator==(const SemanticVersion& other) const { return (*this <=> other) == 0; }
};

//! Reads a version; fails with a text naming what is wrong with it.
[[nodiscard]] std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text);

}  // namespace qvl::app::updates
