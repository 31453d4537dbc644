// Writing many child links at once, for the import of a file, which links
// nearly every person to the couple of its parents and knows each link's
// place and preferred mark before writing it.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! A child link row as add_child_link writes it, with the mother's nature
//! as a later update leaves it.
struct ChildLinkRow {
  std::int64_t id = 0;
  std::int64_t child_id = 0;
  std::int64_t relationship_id = 0;
  std::string father_nature;
  std::string mother_nature;
  std::int64_t child_order = 0;
  bool preferred = false;
};

//! The id the next new child link gets.
[[nodiscard]] std::expected<std::int64_t, StoreError> next_child_link_id(TreeDocument& doc);

//! Writes the rows in order, in a few statements for many: the same rows
//! and counter as add_child_link (and the update of the mother's nature)
//! gives for each link not yet there, when the caller has worked out the
//! place and mark add_child_link would give. The change-log rows are not
//! written: the caller logs each link when it counts it as made. Opens no
//! transaction; fails with the first SQLite error.
[[nodiscard]] std::expected<void, StoreError> insert_child_link_rows(TreeDocument& doc,
                                                                     std::span<const ChildLinkRow> rows);

}  // namespace qvl::store
