// Small text helpers shared by the reader and the writer (internal). White
// space is Unicode White_Space unless a name says otherwise.
#pragma once

#include <string>
#include <string_view>

namespace qvl::gedcom::text {

//! The text without leading White_Space.
std::string_view trim_start(std::string_view s);

//! The text without trailing White_Space.
std::string_view trim_end(std::string_view s);

//! The text without White_Space at either end.
std::string_view trim(std::string_view s);

//! Whether the text is empty or only White_Space.
inline bool is_blank(std::string_view s) { return trim(s).empty(); }

//! Every occurrence of `from` replaced by `to`, scanning left to right.
std::string replace_all(std::string_view s, std::string_view from, std::string_view to);

inline bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace qvl::gedcom::text
