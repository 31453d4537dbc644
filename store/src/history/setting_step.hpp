// One undoable write of a per-tree setting row that holds a whole JSON
// list: smart filters and colour codes are stored this way. Private to the
// store's sources.
#pragma once

#include <expected>
#include <optional>
#include <string_view>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! In the workspace frame with `label`: upserts the row `name` with `text`,
//! or deletes it when there is no text. One history step when the row
//! changed; none otherwise. SQLite failures roll the edit back.
[[nodiscard]] std::expected<void, StoreError> write_setting_step(TreeDocument& doc, std::string_view name,
                                                                 std::string_view label,
                                                                 std::optional<std::string_view> text);

}  // namespace qvl::store
