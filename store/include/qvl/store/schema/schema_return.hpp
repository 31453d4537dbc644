// Trees that earlier builds of this program took past schema version 20,
// brought back to it. Two such builds wrote version 21 (a column
// `surname_prefix` on `person_name`, naming a surname's particle) and then
// 22 (a table `person_name_version` with six triggers, counting changes to
// persons and names). A reader of version 20 refuses such a file, so the
// program takes it back on its first read-write open: the particles move to
// where the format keeps a name's GEDCOM pieces of its own (the person's
// kept details), the count goes, and nothing else of the file changes.
//
// A file at 21 or 22 counts as one of ours only when it holds exactly what
// those builds left: migrations 1 to its version recorded under their
// names, and every table (with its columns), index and trigger of a version
// 20 tree plus exactly the objects those two scripts made. A file of
// another program at a later version holds other objects or other columns
// and keeps the newer-version refusal, as does any file above 22.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! The highest version an earlier build of this program wrote.
inline constexpr std::int64_t last_own_later_version = 22;

//! The script with which an earlier build took a tree to `version` (21 or
//! 22); empty for any other version.
std::string_view own_later_schema_script(std::int64_t version);

//! Whether `doc` (any connection, read-only too) holds exactly the schema an
//! earlier build of this program left at `version`; false for a version
//! other than 21 and 22. SQLite's failures as they are.
[[nodiscard]] std::expected<bool, StoreError> is_own_later_schema(TreeDocument& doc, std::int64_t version);

//! Brings a tree that holds this program's own later schema back to version
//! 20 in one transaction: each name's particle becomes an SPFX line under
//! the entry of the name in its person's kept details, the count's triggers
//! and table are dropped, the column is dropped and the two migrations are
//! no longer recorded. Nothing for a tree at 20 or below. A tree whose
//! recorded migrations go past 20 without being ours fails with
//! the newer-version message.
[[nodiscard]] std::expected<void, StoreError> return_to_schema_20(TreeDocument& doc);

}  // namespace qvl::store
