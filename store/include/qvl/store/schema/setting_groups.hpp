// Writing many settings at once, for the import of a file, which keeps a
// few settings for nearly every record it creates.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! One write of a setting: its new value, or (no value) its removal.
struct SettingWrite {
  std::string name;
  std::optional<std::string> value;
};

//! Applies the writes in order, in a few statements for many. The rows are
//! exactly those of upsert_setting for each value and "DELETE FROM setting
//! WHERE name=…" for each removal, one after the other. Opens no
//! transaction; fails with the first SQLite error.
[[nodiscard]] std::expected<void, StoreError> apply_setting_writes(TreeDocument& doc,
                                                                   std::span<const SettingWrite> writes);

}  // namespace qvl::store
