// The front end's per-tree interface settings: rows "ui:" + key of the
// tree's setting table. They travel with the tree file but are no edit of
// the family data: no history step, no announcement, so undo never touches
// them. Failures carry SQLite's own text.
#pragma once

#include <expected>
#include <optional>
#include <string>

namespace qvl::app {
struct AppState;
}

namespace qvl::app::commands {

//! The stored value of setting `name`, none when it has no row.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> ui_setting_get(std::string name, AppState& state);

//! Stores `value` under setting `name`, or removes the setting when `value`
//! is absent.
[[nodiscard]] std::expected<void, std::string> ui_setting_set(std::string name, std::optional<std::string> value,
                                                              AppState& state);

}  // namespace qvl::app::commands
