// The main road of migration: a previewed source becomes a new tree
// document at a path the user chose. The tree is built in a scratch document
// inside a temporary folder beside the destination, its counts are checked
// against the import's report, the source is checked to be unchanged, and
// only then is the destination written, as a checked copy moved into place.
// A failure removes everything the call created and never touches a file
// that was already at the destination.
#pragma once

#include <expected>
#include <string>

#include "qvl/migrate/migrate_error.hpp"
#include "qvl/migrate/migration_import.hpp"

namespace qvl::migrate {

//! Builds a new tree at `destination` from the source at `source`, whose
//! preview showed the fingerprint `expected_sha256`. On success the new
//! document exists, closed, with its own media folder copies. Fails (as
//! UnsupportedFormat unless said otherwise) with "Destination already
//! exists. Choose a new .qvl path.", "Destination must end in .qvl", the
//! preview's error, "No readable genealogy records. Export GEDCOM from Family
//! Tree Maker first.", "Source changed since preview. Preview it again.", an
//! `Io` error making the temporary folder, or any failure of the build: the
//! import's, "No GEDCOM entry", "No records imported", the counts message
//! (Store), "Source changed during migration", or the store's. Media files
//! outside the source's folder are linked only with `outside` Followed.
[[nodiscard]] std::expected<MigrationResult, MigrateError> create_migrated_tree(
    const std::string& source, const std::string& destination, const std::string& expected_sha256,
    OutsideMedia outside = OutsideMedia::Refused);

}  // namespace qvl::migrate
