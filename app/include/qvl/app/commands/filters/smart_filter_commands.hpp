// The smart-filter commands: the saved filters, saving the list, the
// colours the coloured filters give persons, and evaluating conditions
// that need not belong to any saved filter.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/store/filters/filter_evaluation.hpp"
#include "qvl/store/filters/smart_filter_json.hpp"
#include "qvl/store/filters/smart_filters.hpp"

namespace qvl::app::commands {

//! The tree's saved filters in stored order.
[[nodiscard]] std::expected<std::vector<store::SmartFilter>, std::string> smart_filters(AppState& state);

//! Stores the list as one step labelled `label` (trimmed; "Edit Smart
//! Filters" when blank, the store's rule) and announces it; answers the list
//! as stored.
[[nodiscard]] std::expected<std::vector<store::SmartFilter>, std::string> set_smart_filters(
    std::vector<store::SmartFilter> filters, std::string label, AppState& state, const AppHandle& app);

//! Per selected person, the colours of the coloured saved filters.
[[nodiscard]] std::expected<std::vector<store::SmartFilterMark>, std::string> smart_filter_colors(AppState& state);

//! Evaluates the conditions once; nothing is stored.
[[nodiscard]] std::expected<store::FilterEvaluation, std::string> evaluate_person_filter(
    std::vector<store::FilterCondition> conditions, AppState& state);

}  // namespace qvl::app::commands
