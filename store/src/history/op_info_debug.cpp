#include "qvl/store/history/op_info_debug.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace qvl::store {

namespace {

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(c));
        else
          out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace

std::string debug_text(const OpInfo& info) {
  return fmt::format("OpInfo {{ kind: {}, label: {}, affected: [{}] }}", debug_quoted(info.kind), debug_quoted(info.label),
                     fmt::join(info.affected, ", "));
}

std::string debug_text(const std::expected<std::optional<OpInfo>, StoreError>& outcome) {
  if (!outcome) return "Err(" + debug_quoted(outcome.error().text()) + ")";
  if (!*outcome) return "Ok(None)";
  return "Ok(Some(" + debug_text(**outcome) + "))";
}

}  // namespace qvl::store
