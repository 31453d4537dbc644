// The fact-type command bodies. The pickers' list is built as generic JSON
// objects, whose members the writer puts in key order; the manager's rows
// are a declared record written in declaration order.
#include "qvl/app/commands/facts/fact_type_commands.hpp"

#include <nlohmann/json.hpp>

#include <utility>

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/store/facts/fact.hpp"

namespace qvl::app::commands {

// Serves the list of fact types for the pickers, the usage rows for the manager, and the saving
// and deleting of a type. Every store call runs inside read_open_tree. Saving and deleting are
// split in two: the locked half does the store work and returns its result, and the outer command
// then announces the change. The announcement tries for the tree's lock itself, so it has to come
// after the locked half has returned.
std::expected<json::Value, std::string> list_fact_types(AppState& state) {
  QVL_TRY(rows, read_open_tree(state, [](store::TreeDocument& doc) { return store::list_fact_type_rows(doc); }));
  // Starting from an explicit array makes a result without rows come out as [] and not as null.
  json::Value list = json::Value::array();
  for (auto& row : rows)
    list.push_back(
        json::Value{{"tag", std::move(row.tag)}, {"name", std::move(row.name)}, {"class", std::move(row.fact_class)}});
  return list;
}

std::expected<std::vector<store::tools::FactTypeUsage>, std::string> fact_type_usage(AppState& state) {
  return read_open_tree(state, [](store::TreeDocument& doc) { return store::tools::fact_type_usage_rows(doc); });
}

std::expected<std::string, std::string> save_fact_type_locked(std::optional<std::string> tag,
                                                              store::tools::FactTypeInput input, AppState& state) {
  return read_open_tree(state,
                        [&](store::TreeDocument& doc) { return store::tools::save_fact_type_row(doc, tag, input); });
}

std::expected<std::string, std::string> save_fact_type(std::optional<std::string> tag,
                                                       store::tools::FactTypeInput input, AppState& state,
                                                       const AppHandle& app) {
  auto saved = save_fact_type_locked(std::move(tag), std::move(input), state);
  // A failed save is handed back as it is and no window is told of it.
  if (saved) emit_tree_changed(app);
  return saved;
}

std::expected<void, std::string> delete_fact_type_locked(std::string tag, AppState& state) {
  return read_open_tree(state, [&](store::TreeDocument& doc) { return store::tools::delete_fact_type_row(doc, tag); });
}

std::expected<void, std::string> delete_fact_type(std::string tag, AppState& state, const AppHandle& app) {
  auto deleted = delete_fact_type_locked(std::move(tag), state);
  // Success carries no value here, so the test asks only whether the result holds an error.
  if (deleted) emit_tree_changed(app);
  return deleted;
}

}  // namespace qvl::app::commands
