// The schema migrations: twenty fixed scripts that bring any tree document,
// a new empty one included, to schema version 20. Once shipped, a script's
// text is frozen; a new schema change is a new script with the next number.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! One script of the migration list.
struct Migration {
  std::uint64_t version;    //!< 1 to 20, ascending in the list
  std::string_view script;  //!< a batch of SQL statements
};

//! The twenty migrations in version order.
std::span<const Migration> migration_list();

//! Creates schema_migrations when missing, runs every script whose version
//! it lacks (each in its own deferred transaction, rolled back on failure),
//! then seeds the built-in fact types and templates. The first failure is
//! returned; scripts committed before it stay applied.
[[nodiscard]] std::expected<void, StoreError> migrate(TreeDocument& doc);

//! Runs one script in its own deferred transaction and records it in
//! schema_migrations; on failure rolls back (unless SQLite already did) and
//! returns the error.
[[nodiscard]] std::expected<void, StoreError> apply_migration(TreeDocument& doc, const Migration& migration);

}  // namespace qvl::store
