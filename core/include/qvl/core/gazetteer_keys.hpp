// The three lookup keys of the gazetteer, each made from the tokens of name
// folding: the spaced key (tokens joined by one space), the spaced part key
// (the same over the tokens of a place part, without a trailing "county"
// word) and the compact key (tokens joined with nothing between).
#pragma once

#include <string>
#include <string_view>

namespace qvl::core {

//! The folded tokens of the text joined by one space; empty without tokens.
std::string spaced_key(std::string_view text);

//! The place-part tokens of the text joined by one space; empty without
//! tokens.
std::string spaced_part_key(std::string_view text);

//! The folded tokens of the text joined with no separator; empty without
//! tokens.
std::string compact_key(std::string_view text);

}  // namespace qvl::core
