/*
 * Turns an operation record, or an outcome that may hold one, into one line of debug text: the
 * outcome overload words the error and empty cases itself and passes a present record to the other
 * overload.
 */
#include "qvl/store/history/op_info_debug.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "qvl/json/describe.hpp"

namespace qvl::store {

namespace {

std::string debug_quoted(std::string_view text) { return json::quote_text(text, json::C1Controls::Kept); }

}  // namespace

std::string debug_text(const OpInfo& info) {
  return fmt::format("OpInfo {{ kind: {}, label: {}, affected: [{}] }}", debug_quoted(info.kind),
                     debug_quoted(info.label), fmt::join(info.affected, ", "));
}

std::string debug_text(const std::expected<std::optional<OpInfo>, StoreError>& outcome) {
  if (!outcome) return "Err(" + debug_quoted(outcome.error().text()) + ")";
  // The error must be ruled out first, since an expected that holds an error has no optional to
  // look into.
  if (!*outcome) return "Ok(None)";
  return "Ok(Some(" + debug_text(**outcome) + "))";
}

}  // namespace qvl::store
