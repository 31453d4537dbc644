// Place text rules. The messages are shown to the user as they stand, so
// they are kept here byte for byte; each ends with the same hint.
#include "qvl/core/place_text.hpp"

#include "qvl/core/unicode.hpp"

namespace qvl::core {

namespace {

// Cuts typed place text at commas and returns either the cleaned parts or a single message. The
// number of parts is checked first, then each part in order for length and for letters, so the
// first failure decides which message is returned.
constexpr std::string_view place_hint =
    "Enter a place as Locality, Region, Country — e.g. Copenhagen, Denmark or Uppsala, Sweden (each "
    "part must be a real place name).";

std::string with_hint(std::string sentence) {
  sentence.push_back(' ');
  sentence.append(place_hint);
  return sentence;
}

bool has_letter(std::string_view part) {
  for (char32_t c : to_utf32(part)) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || is_alphabetic(c)) return true;
  }
  return false;
}

}  // namespace

std::expected<std::vector<std::string>, std::string> parse_place_input(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The start may equal the size, where substr still gives an empty piece: "Lund," is cut at 4,
  // then at 5, and the loop ends with start at 6.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    std::string part = collapse_white_space(text.substr(start, comma - start));
    // Empty pieces are dropped before counting, so "Lund,,Sweden" has two parts.
    if (!part.empty()) parts.push_back(std::move(part));
    start = comma + 1;
  }

  if (parts.empty()) return std::unexpected(with_hint("Enter a place."));
  if (parts.size() > max_place_parts) {
    return std::unexpected(with_hint("A place has at most " + std::to_string(max_place_parts) +
                                     " jurisdictional parts (locality, county, region, state, country…)."));
  }
  for (const std::string& part : parts) {
    if (scalar_length(part) > max_place_part_length) {
      // Length is counted in scalars but the view needs bytes; converting the offset keeps the cut
      // from splitting a UTF-8 sequence.
      const std::string_view opening(part.data(), byte_offset_of_scalar(part, 20));
      return std::unexpected(with_hint("\"" + std::string(opening) + "…\" is too long for one place part (max " +
                                       std::to_string(max_place_part_length) + " characters)."));
    }
    if (!has_letter(part)) {
      return std::unexpected(with_hint("\"" + part + "\" is not a place name — it has no letters."));
    }
  }
  return parts;
}

}  // namespace qvl::core
