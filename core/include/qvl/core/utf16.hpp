// UTF-16 code units as the front end counts text positions: JavaScript
// string indexes are UTF-16 units, so ranges that travel between the front
// end and the back end (spelling errors, corrections) are cut and checked in
// that form here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvl::core {

//! The UTF-16 code units of valid UTF-8 text.
std::u16string to_utf16(std::string_view text);

//! The UTF-8 form of UTF-16 units, strictly: nothing when they hold an
//! unpaired surrogate (a range that splits a pair, for instance).
std::optional<std::string> utf16_to_utf8_strict(std::u16string_view units);

//! The UTF-8 form of UTF-16 units with every unpaired surrogate replaced by
//! U+FFFD; never fails.
std::string utf16_to_utf8_lossy(std::u16string_view units);

}  // namespace qvl::core
