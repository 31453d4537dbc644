// Trimming and replacing for the GEDCOM code. ASCII bytes, by far the most
// common case at line ends, are judged without decoding.
#include "text.hpp"

#include "qvl/core/unicode.hpp"

namespace qvl::gedcom::text {

namespace {

// Trims white space from either end of a text and replaces substrings. The two scans drop ASCII
// space bytes one by one and turn to core::trim_white_space at the first non-ASCII byte. They
// return views into the caller's text, which must outlive them, while replace_all builds a new
// string.
bool ascii_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

}  // namespace

std::string_view trim_start_scan(std::string_view s) {
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.front());
    if (c < 0x80) {
      if (!ascii_space(c)) return s;
      s.remove_prefix(1);
      continue;
    }
    std::string_view t = core::trim_white_space(s);
    if (t.empty()) return {};
    // The core function trims both ends, so only its start is used, and trailing white space
    // stays.
    return s.substr(static_cast<std::size_t>(t.data() - s.data()));
  }
  return s;
}

std::string_view trim_end_scan(std::string_view s) {
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.back());
    if (c < 0x80) {
      if (!ascii_space(c)) return s;
      s.remove_suffix(1);
      continue;
    }
    std::string_view t = core::trim_white_space(s);
    if (t.empty()) return {};
    return s.substr(0, static_cast<std::size_t>(t.data() + t.size() - s.data()));
  }
  return s;
}

std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = s.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(to);
    // Continues after the match, so inserted text is not searched again.
    pos = hit + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

}  // namespace qvl::gedcom::text
