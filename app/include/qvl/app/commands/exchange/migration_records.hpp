// The answer of a migration into a new tree document: the new tree as the
// window now shows it, the migration's report, and the fixed text that says
// what was verified before the document was written.
#pragma once

#include <string>
#include <string_view>

#include "qvl/app/commands/settings/tree_records.hpp"
#include "qvl/migrate/migration_import.hpp"

namespace qvl::json {
class Writer;
}

namespace qvl::app::commands {

//! What every migration into a new tree checks before the tree is written.
inline constexpr std::string_view migration_validation_text =
    "SQLite integrity, foreign keys, imported person/family counts, and unchanged source SHA-256 verified.";

//! The result of a migration into a new tree.
struct MigrationCreateResult {
  TreeInfo tree;                                                    //!< the new tree, open in the calling window
  migrate::MigrationResult report;                                  //!< what the import did
  std::string validation = std::string(migration_validation_text);  //!< always the fixed text
};

//! Writes {tree, report, validation}.
void write_json(json::Writer& writer, const MigrationCreateResult& result);

}  // namespace qvl::app::commands
