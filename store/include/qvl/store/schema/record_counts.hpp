// The record counts of a tree, carried by the tree information of open,
// create and save, compared by the GEDCOM import and printed by the
// self-test.
#pragma once

#include <cstdint>
#include <expected>

#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}

namespace qvl::store {

class TreeDocument;

//! Counts of a tree's records; JSON keys are the member names, in order.
struct TreeCounts {
  std::int64_t persons = 0;         //!< rows of person
  std::int64_t relationships = 0;   //!< rows of relationship, one-partner couples included
  std::int64_t marriages = 0;       //!< couples with both partners whose type is "spouse"
  std::int64_t facts = 0;           //!< rows of fact
  std::int64_t master_sources = 0;  //!< rows of master_source
  std::int64_t citations = 0;       //!< rows of citation
  std::int64_t notes = 0;           //!< rows of note (record notes not counted)
  std::int64_t media = 0;           //!< rows of media_item
  std::int64_t places = 0;          //!< rows of place
  std::int64_t tasks = 0;           //!< rows of task
  bool operator==(const TreeCounts&) const = default;
};

//! Runs the ten counts in member order; the first failure is returned and no
//! partial counts are given.
[[nodiscard]] std::expected<TreeCounts, StoreError> count_tree_records(TreeDocument& doc);

//! Writes the counts as a JSON object, keys in member order.
void write_json(json::Writer& writer, const TreeCounts& counts);

}  // namespace qvl::store
