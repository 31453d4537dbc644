// The gazetteer's lookup keys, all made from name folding so that every
// lookup compares names in the one way the gazetteer defines.
#include "qvl/core/gazetteer_keys.hpp"

#include <vector>

#include "qvl/core/gazetteer_fold.hpp"

namespace qvl::core {

namespace {

std::string join(const std::vector<std::string>& tokens, std::string_view separator) {
  std::string key;
  for (const auto& token : tokens) {
    if (!key.empty()) key += separator;
    key += token;
  }
  return key;
}

}  // namespace

std::string spaced_key(std::string_view text) { return join(fold_name_tokens(text), " "); }

std::string spaced_part_key(std::string_view text) { return join(place_part_tokens(text), " "); }

std::string compact_key(std::string_view text) { return join(fold_name_tokens(text), ""); }

}  // namespace qvl::core
