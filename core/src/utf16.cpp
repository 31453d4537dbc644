// UTF-16 encoding and the two decodings (strict and with replacement) of
// front-end text positions. Done by hand: the rules are a few lines and the
// callers cut many short ranges, where a detour through ICU strings costs
// more than the work.
#include "qvl/core/utf16.hpp"

#include "qvl/core/unicode.hpp"

namespace qvl::core {

namespace {

constexpr char32_t utf16_replacement_character = 0xFFFD;

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Decodes the units; an unpaired surrogate gives `replacement` when one is
// given, else ends the decoding with nothing.
std::optional<std::string> decode(std::u16string_view units, std::optional<char32_t> replacement) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (is_high_surrogate(unit) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
      const char32_t high = unit - 0xD800u;
      const char32_t low = units[i + 1] - 0xDC00u;
      append_utf8(out, 0x10000u + (high << 10) + low);
      ++i;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      if (!replacement) return std::nullopt;
      append_utf8(out, *replacement);
    } else {
      append_utf8(out, unit);
    }
  }
  return out;
}

}  // namespace

std::u16string to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char32_t c : to_utf32(text)) {
    if (c < 0x10000) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      const char32_t v = c - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
  }
  return out;
}

std::optional<std::string> utf16_to_utf8_strict(std::u16string_view units) { return decode(units, std::nullopt); }

std::string utf16_to_utf8_lossy(std::u16string_view units) { return *decode(units, utf16_replacement_character); }

}  // namespace qvl::core
