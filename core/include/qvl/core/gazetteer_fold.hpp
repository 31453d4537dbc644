// Name folding: the one way the gazetteer compares names. A name becomes a
// list of lower-case word tokens with the accented Latin letters folded to
// plain ones ("Saint-Étienne" gives saint, etienne), so that spelling with or
// without accents, case and punctuation does not matter to a lookup.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qvl::core {

//! The folded tokens of a name: characters lower-cased, the Latin letters of
//! the fold table replaced by plain ones, letters and digits of any script
//! kept, everything else separating tokens. Possibly no token.
std::vector<std::string> fold_name_tokens(std::string_view text);

//! The folded tokens of a place part, without a last token "co", "county"
//! or "parish" when at least one token stands before it.
std::vector<std::string> place_part_tokens(std::string_view text);

}  // namespace qvl::core
