// The arguments of a call with a byte member, that member read straight
// into bytes. The text is scanned once for the byte member at the top level
// of the object; its array is read into bytes where it stands and replaced
// by null, and the small rest is parsed by the ordinary reader. Anything
// unusual (the member twice, a key written with escapes, an array that is
// not plain byte values, a text the reader refuses) falls back to parsing
// the whole text, which gives the ordinary value and failure texts.
#include "qvl/json/byte_arguments.hpp"

#include "qvl/json/large_pages.hpp"
#include "qvl/json/reader.hpp"

#include <cstddef>
#include <string>
#include <utility>

namespace qvl::json {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads the array of integers 0..255 in plain digits that starts at `at`
// (its '['), answering the index after its ']'; none for anything else: a
// float, a sign, a leading zero, a value over 255, bad separators.
std::optional<std::size_t> read_byte_array(std::string_view text, std::size_t at, std::vector<std::uint8_t>& out) {
  const char* p = text.data() + at + 1;
  const char* const end = text.data() + text.size();
  auto skip_blanks = [&] {
    while (p != end && is_blank(*p)) ++p;
  };
  out.clear();
  // Each value takes at least two bytes of text and most take three or
  // four; reserving a third of what follows usually spares every
  // reallocation, and the pages not written to are never touched.
  out.reserve((text.size() - at) / 3);
  ask_for_large_pages(out.data(), out.capacity());
  skip_blanks();
  if (p != end && *p == ']') return static_cast<std::size_t>(p + 1 - text.data());
  while (true) {
    // At most three digits, no leading zero: a longer number, "01" or a
    // fraction leaves a digit or a stray byte that the separator test
    // below refuses.
    if (p == end || !is_digit(*p)) return std::nullopt;
    unsigned value = static_cast<unsigned>(*p++ - '0');
    for (int more = 0; value != 0 && more < 2 && p != end && is_digit(*p); ++more)
      value = value * 10 + static_cast<unsigned>(*p++ - '0');
    if (value > 255) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(value));
    if (p != end && *p != ',' && *p != ']') skip_blanks();
    if (p == end) return std::nullopt;
    if (*p == ']') return static_cast<std::size_t>(p + 1 - text.data());
    if (*p != ',') return std::nullopt;
    ++p;
    skip_blanks();
  }
}

// Where the value of the top-level member `key` starts, and how often the
// member is given, found by following strings and brackets; the scan ends
// at the first such member unless `count_all`. None when the text is no
// object, a key is written with escapes (it might name the member too), or
// the scan meets something it does not expect.
struct MemberPlace {
  std::optional<std::size_t> start;
  int count = 0;
};
std::optional<MemberPlace> find_member(std::string_view text, std::string_view key, bool count_all) {
  std::size_t at = 0;
  while (at < text.size() && is_blank(text[at])) ++at;
  if (at == text.size() || text[at] != '{') return std::nullopt;
  MemberPlace place;
  int depth = 0;
  bool expecting_key = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"') {
      const std::size_t start = at + 1;
      std::size_t close = start;
      bool escaped = false;
      while (close < text.size() && text[close] != '"') {
        if (text[close] == '\\') {
          escaped = true;
          ++close;
        }
        ++close;
      }
      if (close >= text.size()) return std::nullopt;
      if (depth == 1 && expecting_key) {
        expecting_key = false;
        if (escaped) return std::nullopt;
        if (text.substr(start, close - start) == key) {
          std::size_t value = close + 1;
          while (value < text.size() && is_blank(text[value])) ++value;
          if (value == text.size() || text[value] != ':') return std::nullopt;
          ++value;
          while (value < text.size() && is_blank(text[value])) ++value;
          if (!place.start) place.start = value;
          ++place.count;
          if (!count_all) return place;
        }
      }
      at = close;
    } else if (c == '{' || c == '[') {
      ++depth;
      expecting_key = c == '{' && depth == 1;
    } else if (c == '}' || c == ']') {
      --depth;
    } else if (c == ',' && depth == 1) {
      expecting_key = true;
    }
  }
  return place;
}

// The arguments with the byte member read into bytes; none when the text
// must be read the ordinary way.
std::optional<ArgumentsWithBytes> read_with_bytes(std::string_view text, std::string_view byte_key) {
  const auto first = find_member(text, byte_key, false);
  if (!first || !first->start || *first->start >= text.size() || text[*first->start] != '[') return std::nullopt;
  const std::size_t start = *first->start;
  std::vector<std::uint8_t> bytes;
  const auto end = read_byte_array(text, start, bytes);
  if (!end) return std::nullopt;
  // The rest of the text is small: a second member of the same name is
  // looked for there.
  std::string rest;
  rest.reserve(text.size() - (*end - start) + 4);
  rest.append(text.substr(0, start)).append("null").append(text.substr(*end));
  const auto again = find_member(rest, byte_key, true);
  if (!again || again->count != 1) return std::nullopt;
  auto parsed = parse(rest);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  parsed->erase(std::string(byte_key));
  return ArgumentsWithBytes{std::move(*parsed), std::move(bytes)};
}

}  // namespace

Result<ArgumentsWithBytes> parse_arguments_with_bytes(std::string_view text, std::string_view byte_key) {
  if (auto read = read_with_bytes(text, byte_key)) return std::move(*read);
  auto parsed = parse(text);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  return ArgumentsWithBytes{std::move(*parsed), std::nullopt};
}

}  // namespace qvl::json
