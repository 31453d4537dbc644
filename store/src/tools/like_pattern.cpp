// LIKE patterns of the tree tools. The escape of the literal text is the
// store's one (escape_like_text); this file adds the wildcards and the
// matching condition.
#include "qvl/store/tools/like_pattern.hpp"

#include "qvl/store/db/row_list_sql.hpp"

namespace qvl::store::tools {

std::string like_contains_pattern(std::string_view text) {
  std::string out = "%";
  out += escape_like_text(text);
  out += '%';
  return out;
}

std::string like_condition(std::string_view expression, int parameter) {
  std::string out(expression);
  out += " LIKE ?";
  out += std::to_string(parameter);
  out += ' ';
  out += like_escape_clause;
  return out;
}

}  // namespace qvl::store::tools
