// LIKE patterns of the tree tools. Every text a user types travels as a
// bound parameter, and every LIKE on such a text treats "%", "_" and the
// escape character as plain characters: the statement says ESCAPE '\' and
// the parameter is made here. One place for it, so that every search, find
// and duplicate check of the tools escapes the same way.
#pragma once

#include <string>
#include <string_view>

namespace qvl::store::tools {

//! The clause every pattern of this file needs after its LIKE.
inline constexpr std::string_view like_escape_clause = "ESCAPE '\\'";

//! A pattern that matches any value containing the text: "\", "%" and "_"
//! each preceded by a backslash (escape_like_text), then one "%" before and
//! one after it. Never fails.
std::string like_contains_pattern(std::string_view text);

//! "{expression} LIKE ?{parameter} ESCAPE '\'", the condition that goes with
//! a pattern bound as that parameter. The expression must be the program's
//! own SQL (a column name), never user text.
std::string like_condition(std::string_view expression, int parameter);

}  // namespace qvl::store::tools
