// The smart-filter commands over the store's saved filters and evaluation.
#include "qvl/app/commands/filters/smart_filter_commands.hpp"

#include <utility>

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/store/filters/smart_filter_save.hpp"

namespace qvl::app::commands {

// Loads and stores the saved smart filters, lists their marks, and evaluates a set of conditions
// without taking a saved filter. Storing returns the list the store hands back and announces the
// change only on success.
std::expected<std::vector<store::SmartFilter>, std::string> smart_filters(AppState& state) {
  return read_open_tree(state, [](store::TreeDocument& doc) { return store::load_smart_filters(doc); });
}

std::expected<std::vector<store::SmartFilter>, std::string> set_smart_filters(std::vector<store::SmartFilter> filters,
                                                                              std::string label, AppState& state,
                                                                              const AppHandle& app) {
  // The filters are moved into the store call, so the callback can run only once with the caller's
  // list.
  auto stored = read_open_tree(
      state, [&](store::TreeDocument& doc) { return store::save_smart_filters(doc, std::move(filters), label); });
  if (stored) emit_tree_changed(app);
  return stored;
}

std::expected<std::vector<store::SmartFilterMark>, std::string> smart_filter_colors(AppState& state) {
  return read_open_tree(state, [](store::TreeDocument& doc) { return store::smart_filter_marks(doc); });
}

std::expected<store::FilterEvaluation, std::string> evaluate_person_filter(
    std::vector<store::FilterCondition> conditions, AppState& state) {
  // The memo is fetched before the tree is held. This local keeps its owner alive while the store
  // works with the bare pointer taken from it.
  const auto memo = window_criterion_memo(state);
  return read_open_tree(
      state, [&](store::TreeDocument& doc) { return store::evaluate_filter_conditions(doc, conditions, memo.get()); });
}

}  // namespace qvl::app::commands
