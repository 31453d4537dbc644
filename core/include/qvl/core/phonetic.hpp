// The phonetic key of a name: American Soundex after folding the accented
// Latin-1 letters, so that "Müller" and "Muller" sound alike. Person summary
// rows keep the key of the surname for sound-alike search.
#pragma once

#include <string>
#include <string_view>

namespace qvl::core {

//! The Soundex key of the name's letters: one upper-case letter and three
//! digits ("R163"), or the empty text when the name has no letter to key.
std::string soundex_key(std::string_view name);

}  // namespace qvl::core
