// Find and replace within one value. Positions are counted in scalar
// values; the lower-case mapping of each character is taken on its own, so
// a match always spans exactly as many characters as the text looked for.
#include "qvl/core/text_replace.hpp"

#include <cstddef>
#include <vector>

#include "qvl/core/unicode.hpp"

namespace qvl::core {

namespace {

// The lower-case mapping of each character, computed once per text.
std::vector<std::string> lower_mappings(const std::u32string& text) {
  std::vector<std::string> out;
  out.reserve(text.size());
  for (char32_t c : text) out.push_back(scalar_to_lower(c));
  return out;
}

}  // namespace

std::optional<std::string> find_text_matches(std::string_view value, std::string_view find, std::string_view replace,
                                             bool match_case, bool whole_word) {
  const std::u32string chars = to_utf32(value);
  const std::u32string wanted = to_utf32(find);
  const std::size_t n = wanted.size();
  if (n == 0 || n > chars.size()) return std::nullopt;

  std::vector<std::string> chars_lower;
  std::vector<std::string> wanted_lower;
  if (!match_case) {
    chars_lower = lower_mappings(chars);
    wanted_lower = lower_mappings(wanted);
  }
  auto matches_at = [&](std::size_t p) {
    if (p + n > chars.size()) return false;
    for (std::size_t i = 0; i < n; ++i) {
      if (chars[p + i] == wanted[i]) continue;
      if (match_case || chars_lower[p + i] != wanted_lower[i]) return false;
    }
    if (!whole_word) return true;
    if (p > 0 && is_alphanumeric(chars[p - 1])) return false;
    return p + n == chars.size() || !is_alphanumeric(chars[p + n]);
  };

  std::string out;
  out.reserve(value.size());
  bool matched = false;
  std::size_t p = 0;
  while (p < chars.size()) {
    if (matches_at(p)) {
      out.append(replace);
      matched = true;
      p += n;
    } else {
      append_utf8(out, chars[p]);
      ++p;
    }
  }
  if (!matched) return std::nullopt;
  return out;
}

}  // namespace qvl::core
