// Small text helpers shared by the reader and the writer (internal). White
// space is Unicode White_Space unless a name says otherwise.
#pragma once

#include <string>
#include <string_view>

namespace qvl::gedcom {

// Tags are compared with "CONC"sv and the like: std::string == const char*
// in this standard library calls strlen and compare, a view compares the
// length first and inlines the rest.
using namespace std::string_view_literals;

}  // namespace qvl::gedcom

namespace qvl::gedcom::text {

//! Whether the byte is printable ASCII other than the space: no White_Space
//! character is or begins with such a byte.
inline bool is_ascii_mark(char c) { return c > ' ' && c < 0x7F; }

//! The text without leading White_Space, scanning from the first byte.
std::string_view trim_start_scan(std::string_view s);

//! The text without trailing White_Space, scanning from the last byte.
std::string_view trim_end_scan(std::string_view s);

//! The text without leading White_Space. Most texts begin with a plain
//! letter or digit and are returned without a call.
inline std::string_view trim_start(std::string_view s) {
  return !s.empty() && is_ascii_mark(s.front()) ? s : trim_start_scan(s);
}

//! The text without trailing White_Space; plain last bytes are answered
//! without a call.
inline std::string_view trim_end(std::string_view s) {
  return !s.empty() && is_ascii_mark(s.back()) ? s : trim_end_scan(s);
}

//! The text without White_Space at either end.
inline std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

//! Whether the text is empty or only White_Space.
inline bool is_blank(std::string_view s) { return trim(s).empty(); }

//! Every occurrence of `from` replaced by `to`, scanning left to right.
std::string replace_all(std::string_view s, std::string_view from, std::string_view to);

//! Whether `s` begins with `p`; inlined to a few compares for a literal `p`.
inline bool starts_with(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && std::char_traits<char>::compare(s.data(), p.data(), p.size()) == 0;
}

//! Whether two tags are equal. Tags that differ mostly differ in length or
//! first letter, which is checked before the byte comparison (a call).
inline bool same_tag(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || a.front() == b.front()) && a == b;
}

//! Whether the tag is one of the tags of the range.
template <class Tags>
bool tag_in(std::string_view tag, const Tags& tags) {
  for (std::string_view t : tags)
    if (same_tag(tag, t)) return true;
  return false;
}

}  // namespace qvl::gedcom::text
