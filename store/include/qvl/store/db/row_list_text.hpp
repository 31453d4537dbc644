// Small text helpers of the row-list readers: the tag stem of a new custom
// fact type and the parts of typed place texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::store {

//! The ASCII letters and digits of the text in order, letters upper-cased,
//! every other character dropped, at most `limit` of them.
std::string tag_stem(std::string_view text, std::size_t limit);

//! Each text split at every ",", the parts trimmed of white space, empty
//! parts dropped; the parts of all texts in order.
std::vector<std::string> split_place_parts(const std::vector<std::string>& texts);

}  // namespace qvl::store
