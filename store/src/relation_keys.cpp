// The canonical keys of child natures and couple types and statuses.
#include "qvl/store/relation_keys.hpp"

#include <algorithm>
#include <array>

#include "qvl/core/unicode.hpp"

namespace qvl::store {

namespace {

// Turns free-form words for child natures, couple types and couple statuses into fixed lower-case
// keys. Each public function trims and lower-cases its input here, looks the result up in a
// constant list, and falls back to a default when it is not listed, so the result is one of the
// listed keys.
std::string normalised(std::string_view text) { return core::ascii_to_lower(core::trim_white_space(text)); }

template <std::size_t N>
bool known(const std::array<std::string_view, N>& keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

constexpr std::array<std::string_view, 9> natures = {"birth",    "adopted", "step",    "foster", "related",
                                                     "guardian", "sealed",  "private", "unknown"};
constexpr std::array<std::string_view, 7> types = {"spouse", "partner", "friend", "single",
                                                   "private", "other",  "unknown"};
constexpr std::array<std::string_view, 9> statuses = {"ongoing", "divorced", "separated", "annulled", "deceased",
                                                      "none",    "private",  "other",     "unknown"};

}  // namespace

std::string child_nature_key(std::string_view nature) {
  std::string key = normalised(nature);
  // Empty or blank text means birth, while an unlisted word such as "cousin" becomes "unknown".
  if (key.empty())
    return "birth";
  return known(natures, key) ? key : "unknown";
}

std::string relationship_type_key(std::string_view nature, std::string_view status) {
  std::string key = normalised(nature);
  if (known(types, key))
    return key;
  // The status counts only when the nature is unlisted: an empty nature with " Partnered " gives
  // "partner".
  return normalised(status) == "partnered" ? "partner" : "spouse";
}

std::string relationship_status_key(std::string_view status) {
  std::string key = normalised(status);
  return known(statuses, key) ? key : "ongoing";
}

}  // namespace qvl::store
