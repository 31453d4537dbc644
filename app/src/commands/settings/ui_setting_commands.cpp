// Reading and writing the interface settings of the open tree.
#include "qvl/app/commands/settings/ui_setting_commands.hpp"
#include "qvl/app/commands/tree_work.hpp"

#include "qvl/app/shell/app_state.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/schema/setting.hpp"

namespace qvl::app::commands {

namespace {

// Keeps interface settings among the open tree's own settings, under a "ui:" prefix: the name
// "theme" is stored as "ui:theme", apart from settings without the prefix. Both commands hold the
// tree through their store call, and both must build the name here to meet on the same row.
std::string setting_name(const std::string& key) { return "ui:" + key; }

}  // namespace

std::expected<std::optional<std::string>, std::string> ui_setting_get(std::string name, AppState& state) {
  QVL_TRY(held, lock_open_tree(state));
  QVL_TRY_AS(value, store::query_setting_value(held.document(), setting_name(name)), database_text);
  return value;
}

std::expected<void, std::string> ui_setting_set(std::string name, std::optional<std::string> value, AppState& state) {
  QVL_TRY(held, lock_open_tree(state));
  // Only an absent value deletes the setting; an empty string is still a value and is stored.
  if (!value) {
    QVL_CHECK_AS(store::delete_setting(held.document(), setting_name(name)), database_text);
  } else {
    QVL_CHECK_AS(store::upsert_setting(held.document(), setting_name(name), *value), database_text);
  }
  return {};
}

}  // namespace qvl::app::commands
