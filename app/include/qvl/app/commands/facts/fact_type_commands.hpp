// The fact-type commands: the list of every type for the pickers, the
// manager's list with use counts, and saving or deleting a type. The two
// changes run their locked parts and announce only after those succeeded.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/json/value.hpp"
#include "qvl/store/tools/fact_type_tools.hpp"

namespace qvl::app {
struct AppState;
}

namespace qvl::app::commands {

struct AppHandle;

//! Every fact type, NAME and SEX included, by name without regard to case:
//! a JSON array of objects {"class","name","tag"} (members in key order).
[[nodiscard]] std::expected<json::Value, std::string> list_fact_types(AppState& state);

//! Every fact type but NAME and SEX with the number of facts of each.
[[nodiscard]] std::expected<std::vector<store::tools::FactTypeUsage>, std::string> fact_type_usage(AppState& state);

//! Adds a custom type (no `tag`) or edits the type `tag` under the calling
//! window's tree lock; gives the type's tag. Announces nothing.
[[nodiscard]] std::expected<std::string, std::string> save_fact_type_locked(std::optional<std::string> tag,
                                                                            store::tools::FactTypeInput input,
                                                                            AppState& state);

//! save_fact_type_locked, then "tree-changed" after its success.
[[nodiscard]] std::expected<std::string, std::string> save_fact_type(std::optional<std::string> tag,
                                                                     store::tools::FactTypeInput input, AppState& state,
                                                                     const AppHandle& app);

//! Deletes the custom type `tag` that no fact uses, under the calling
//! window's tree lock. Announces nothing.
[[nodiscard]] std::expected<void, std::string> delete_fact_type_locked(std::string tag, AppState& state);

//! delete_fact_type_locked, then "tree-changed" after its success.
[[nodiscard]] std::expected<void, std::string> delete_fact_type(std::string tag, AppState& state, const AppHandle& app);

}  // namespace qvl::app::commands
