// Finding and replacing a piece of text inside one value, as the tree-wide
// find-and-replace tool does it: character by character over Unicode scalar
// values, optionally ignoring case and optionally only at whole words.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvl::core {

//! `value` with every match of `find` replaced by `replace` (unchanged, no
//! case adaptation), scanning from the start; matches never overlap. With
//! `match_case` characters must be equal, without it two characters also
//! match when their full lower-case mappings are the same. With
//! `whole_word` the characters just before and after a match (in the
//! original value) must not be letters or digits. Nothing when `find` is
//! empty, longer than the value, or never matches. Never fails.
std::optional<std::string> find_text_matches(std::string_view value, std::string_view find, std::string_view replace,
                                             bool match_case, bool whole_word);

}  // namespace qvl::core
