// The gazetteer's lookup keys, all made from name folding so that every
// lookup compares names in the one way the gazetteer defines.
//
// Most names are plain ASCII, and the index build makes a key of every
// name and alternate of a quarter of a million localities; for ASCII text
// folding reduces to lower-casing letters and splitting at everything that
// is no letter or digit, which the spaced key does in one pass without the
// token list.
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

bool is_ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool is_ascii_alphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// fold_name_tokens joined by one space, for ASCII text only.
std::string ascii_spaced_key(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  bool gap = false;  // a separator followed the last token
  for (char c : text) {
    if (!is_ascii_alphanumeric(c)) {
      gap = !key.empty();
      continue;
    }
    if (gap) key += ' ';
    gap = false;
    key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  }
  return key;
}

}  // namespace

std::string spaced_key(std::string_view text) {
  if (is_ascii(text)) return ascii_spaced_key(text);
  return join(fold_name_tokens(text), " ");
}

std::string spaced_part_key(std::string_view text) { return join(place_part_tokens(text), " "); }

std::string compact_key(std::string_view text) { return join(fold_name_tokens(text), ""); }

}  // namespace qvl::core
