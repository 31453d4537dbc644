// The calculators: the relationship between two persons, the Soundex key
// of a name with the persons who share it, and the two date calculators,
// which need no tree. An absent month-first flag is false.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "qvl/app/shell/app_state.hpp"
#include "qvl/core/date_calc.hpp"
#include "qvl/core/date_json.hpp"
#include "qvl/store/tools/calculator_tools.hpp"

namespace qvl::app::commands {

//! Both persons and every way the second is related to the first.
[[nodiscard]] std::expected<store::tools::RelationshipToolResult, std::string> tools_relationship(std::int64_t first,
                                                                                                  std::int64_t second,
                                                                                                  AppState& state);

//! The name's key and the tree's persons with it; without a usable tree
//! the key alone.
store::tools::SoundexResult tools_soundex(std::string name, AppState& state);

//! The date an age leads to from a known date.
[[nodiscard]] std::expected<core::DateFromAge, std::string> tools_date_from_age(std::string date, std::uint32_t years,
                                                                                std::optional<std::uint32_t> months,
                                                                                std::optional<std::uint32_t> days,
                                                                                core::AgeDirection direction,
                                                                                std::optional<bool> month_first);

//! The time between two dates.
[[nodiscard]] std::expected<core::DateDifference, std::string> tools_date_difference(std::string first,
                                                                                     std::string second,
                                                                                     std::optional<bool> month_first);

}  // namespace qvl::app::commands
