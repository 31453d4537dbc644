// Reading the arguments of a call whose command takes a byte argument (a
// rendered image or PDF of up to hundreds of megabytes) when that argument
// comes as a JSON array of numbers instead of the bridge's binary body.
//
// A parsed value holds every array element as its own JSON value, a dozen
// times the size of the byte it stands for, so the array is read straight
// from the text into bytes. Everything else about the text reads exactly as
// `parse` reads it: when the byte member is not such an array, or the text
// is not a well-formed object, the whole text is parsed the ordinary way,
// so values, failures and their texts stay the same.
#pragma once

#include "qvl/json/value.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qvl::json {

//! A call's arguments with its byte member taken out.
struct ArgumentsWithBytes {
  Value arguments;                                 //!< every other member, as `parse` reads them
  std::optional<std::vector<std::uint8_t>> bytes;  //!< the byte member, when read straight into bytes
};

//! Parses the call's JSON arguments. When the text is an object whose last
//! member named `byte_key` is an array of integers 0..255 in plain digits,
//! that member is answered in `bytes` and left out of `arguments`;
//! otherwise `bytes` is none and `arguments` is what `parse` gives. Fails
//! with `parse`'s text.
[[nodiscard]] Result<ArgumentsWithBytes> parse_arguments_with_bytes(std::string_view text, std::string_view byte_key);

}  // namespace qvl::json
