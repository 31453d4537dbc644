// A reference to one record of a tree: its kind and its id. Notes, tasks,
// tag links, web links, media links and citation links point at their record
// this way (columns target_kind and target_id), and a fact names its owner so.
#pragma once

#include <cstdint>

#include "qvl/core/record_codes.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

//! One record of a tree, by kind and id.
struct LinkTarget {
  core::TargetKind kind = core::TargetKind::Person;  //!< the record's kind
  std::int64_t id = 0;                               //!< its row id

  bool operator==(const LinkTarget&) const = default;
};

//! Writes {"kind", "id"}.
void write_json(json::Writer& writer, const LinkTarget& target);

}  // namespace qvl::store
