// The built-in rows seeded into every tree after its migrations: the fact
// types of the core catalogue and the built-in citation templates. Seeding
// never overwrites a row the tree already has, so user changes survive and
// deleted built-ins come back.
#pragma once

#include <expected>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! INSERT OR IGNORE of each built-in fact type, in catalogue order.
[[nodiscard]] std::expected<void, StoreError> seed_fact_types(TreeDocument& doc);

//! Inserts each built-in template (with its fields, numbered from 0) whose
//! text id the tree lacks; templates already present stay as they are.
[[nodiscard]] std::expected<void, StoreError> seed_source_templates(TreeDocument& doc);

}  // namespace qvl::store
