// Tag stems and place parts.
#include "qvl/store/db/row_list_text.hpp"

#include "qvl/core/unicode.hpp"

namespace qvl::store {

// Reduces free text to plain pieces. The stem keeps ASCII letters, raised to upper case, and
// digits, dropping all other bytes; the limit counts kept characters, so "O'Brien 2" with limit 4
// gives "OBRI".
std::string tag_stem(std::string_view text, std::size_t limit) {
  std::string out;
  for (char c : text) {
    if (out.size() >= limit) break;
    if (c >= 'a' && c <= 'z')
      out += static_cast<char>(c - 'a' + 'A');
    else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
      out += c;
  }
  return out;
}

std::vector<std::string> split_place_parts(const std::vector<std::string>& texts) {
  std::vector<std::string> parts;
  for (const std::string& text : texts) {
    std::size_t start = 0;
    // Empty parts are dropped: "Bergen, ,Norway" gives two. Without a further comma, end is the
    // text's size and start passes it, which ends the loop.
    while (start <= text.size()) {
      std::size_t end = text.find(',', start);
      if (end == std::string::npos) end = text.size();
      std::string_view part = core::trim_white_space(std::string_view(text).substr(start, end - start));
      if (!part.empty()) parts.emplace_back(part);
      start = end + 1;
    }
  }
  return parts;
}

}  // namespace qvl::store
