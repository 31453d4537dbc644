// How much of a tree refers to one person: nine counts that the person-usage
// command shows, the delete-person command checks and the merge preview
// shows for both persons. Reads only.
#pragma once

#include <cstdint>
#include <expected>

#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::tools {

//! The rows that refer to one person.
struct PersonUsage {
  std::int64_t facts = 0;         //!< facts of the person
  std::int64_t notes = 0;         //!< notes on the person
  std::int64_t citations = 0;     //!< citation links to the person
  std::int64_t media = 0;         //!< media links to the person
  std::int64_t parents = 0;       //!< child links with the person as child
  std::int64_t spouse_links = 0;  //!< couples with the person as a partner
  std::int64_t children = 0;      //!< child links of those couples (a child of two couples counts twice)
  std::int64_t tasks = 0;         //!< research tasks on the person
  std::int64_t web_links = 0;     //!< web links of the person

  bool operator==(const PersonUsage&) const = default;
};

//! The nine counts of the person; all zero for an id without a person. The
//! first failing query's SQLite error is returned, no partial counts.
[[nodiscard]] std::expected<PersonUsage, StoreError> person_usage_counts(TreeDocument& doc, std::int64_t person_id);

//! Writes the nine counts in declaration order.
void write_json(json::Writer& writer, const PersonUsage& usage);

}  // namespace qvl::store::tools
