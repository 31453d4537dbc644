// The calculator commands over the store's calculator reads and the core's
// date calculator.
#include "qvl/app/commands/reports/calculator_commands.hpp"

#include "qvl/app/commands/tree_work.hpp"

namespace qvl::app::commands {

std::expected<store::tools::RelationshipToolResult, std::string> tools_relationship(std::int64_t first,
                                                                                    std::int64_t second,
                                                                                    AppState& state) {
  return read_open_tree(
      state, [&](store::TreeDocument& doc) { return store::tools::relationship_tool_result(doc, first, second); });
}

store::tools::SoundexResult tools_soundex(std::string name, AppState& state) {
  // The key is worth showing even when the tree cannot be had: a poisoned
  // lock or no open tree only leaves the match list empty.
  auto lock = lock_open_tree(state);
  return store::tools::tools_soundex(lock ? &lock->document() : nullptr, name);
}

std::expected<core::DateFromAge, std::string> tools_date_from_age(std::string date, std::uint32_t years,
                                                                  std::optional<std::uint32_t> months,
                                                                  std::optional<std::uint32_t> days,
                                                                  core::AgeDirection direction,
                                                                  std::optional<bool> month_first) {
  return core::date_from_age(date, years, months, days, direction, month_first.value_or(false));
}

std::expected<core::DateDifference, std::string> tools_date_difference(std::string first, std::string second,
                                                                       std::optional<bool> month_first) {
  return core::date_difference(first, second, month_first.value_or(false));
}

}  // namespace qvl::app::commands
