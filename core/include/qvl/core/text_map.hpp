// Maps keyed by owned texts that are looked up by views, so that a lookup
// never builds a std::string.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qvl::core {

//! The hash of a text's bytes, the same for a std::string and a view of it.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

//! An unordered map from texts, found by std::string_view as well.
template <class T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

}  // namespace qvl::core
