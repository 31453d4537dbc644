// Person usage: nine aggregate queries in the order of the record's members,
// each read as one integer; no row is ever materialised.
#include "qvl/store/tools/person_usage.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "qvl/base/expected_try.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store::tools {

// Counts the records that refer to one person and writes the counts as a JSON object. A table
// pairs each query with the address of the usage member it fills, and one loop runs them all with
// the person id bound to ?1. A new count needs an entry in the table, a larger array size and a
// line in write_json.
std::expected<PersonUsage, StoreError> person_usage_counts(TreeDocument& doc, std::int64_t person_id) {
  PersonUsage usage;
  // The counts are of links, not of distinct persons: a child linked to two of the person's
  // relationships adds 2 to children. The OR in the relationship query counts a row once even if
  // both sides name the person.
  const std::array<std::pair<std::string_view, std::int64_t*>, 9> counts = {{
      {"SELECT COUNT(*) FROM fact WHERE target_kind='person' AND target_id=?1", &usage.facts},
      {"SELECT COUNT(*) FROM note WHERE target_kind='person' AND target_id=?1", &usage.notes},
      {"SELECT COUNT(*) FROM citation_link WHERE target_kind='person' AND target_id=?1", &usage.citations},
      {"SELECT COUNT(*) FROM media_link WHERE target_kind='person' AND target_id=?1", &usage.media},
      {"SELECT COUNT(*) FROM child_link WHERE child_id=?1", &usage.parents},
      {"SELECT COUNT(*) FROM relationship WHERE person1_id=?1 OR person2_id=?1", &usage.spouse_links},
      {"SELECT COUNT(*) FROM child_link cl JOIN relationship r ON r.id = cl.relationship_id\n"
       "    WHERE (r.person1_id=?1 OR r.person2_id=?1)",
       &usage.children},
      {"SELECT COUNT(*) FROM task WHERE target_kind='person' AND target_id=?1", &usage.tasks},
      {"SELECT COUNT(*) FROM web_link WHERE target_kind='person' AND target_id=?1", &usage.web_links},
  }};
  for (const auto& [sql, member] : counts) {
    // The first failing query ends the function with its error, so no half-filled record is
    // returned.
    QVL_TRY(count, query_integer(doc, sql, {person_id}));
    *member = count;
  }
  return usage;
}

void write_json(json::Writer& writer, const PersonUsage& usage) {
  writer.begin_object();
  writer.member("facts", usage.facts);
  writer.member("notes", usage.notes);
  writer.member("citations", usage.citations);
  writer.member("media", usage.media);
  writer.member("parents", usage.parents);
  writer.member("spouse_links", usage.spouse_links);
  writer.member("children", usage.children);
  writer.member("tasks", usage.tasks);
  writer.member("web_links", usage.web_links);
  writer.end_object();
}

}  // namespace qvl::store::tools
