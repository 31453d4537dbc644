// The ten record counts of a tree.
#include "qvl/store/schema/record_counts.hpp"

#include "qvl/json/writer.hpp"
#include "qvl/store/families/relationship.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

// Fills a TreeCounts by running one count after another on the document and stops at the first
// that fails, so a caller gets either the full set or an error. The JSON writer below takes such a
// set and needs no document.
std::expected<TreeCounts, StoreError> count_tree_records(TreeDocument& doc) {
  TreeCounts counts;
  // Each row pairs a field of the local `counts` with the query that fills it, so a new count
  // needs a row here and a member in write_json. Empty SQL marks the count that no plain query
  // here gives.
  const std::pair<std::int64_t*, std::string_view> plain[] = {
      {&counts.persons, "SELECT COUNT(*) FROM person"},
      {&counts.relationships, "SELECT COUNT(*) FROM relationship"},
      {&counts.marriages, {}},
      {&counts.facts, "SELECT COUNT(*) FROM fact"},
      {&counts.master_sources, "SELECT COUNT(*) FROM master_source"},
      {&counts.citations, "SELECT COUNT(*) FROM citation"},
      {&counts.notes, "SELECT COUNT(*) FROM note"},
      {&counts.media, "SELECT COUNT(*) FROM media_item"},
      {&counts.places, "SELECT COUNT(*) FROM place"},
      {&counts.tasks, "SELECT COUNT(*) FROM task"},
  };
  for (const auto& [target, sql] : plain) {
    auto value = sql.empty() ? count_marriages(doc) : query_count(doc, sql);
    // Fields already filled are dropped with `counts`.
    if (!value) return std::unexpected(value.error());
    *target = *value;
  }
  return counts;
}

// Writes one complete object at the writer's current position; a count of zero is still written,
// so the keys are the same for an empty tree.
void write_json(json::Writer& writer, const TreeCounts& counts) {
  writer.begin_object();
  writer.member("persons", counts.persons);
  writer.member("relationships", counts.relationships);
  writer.member("marriages", counts.marriages);
  writer.member("facts", counts.facts);
  writer.member("master_sources", counts.master_sources);
  writer.member("citations", counts.citations);
  writer.member("notes", counts.notes);
  writer.member("media", counts.media);
  writer.member("places", counts.places);
  writer.member("tasks", counts.tasks);
  writer.end_object();
}

}  // namespace qvl::store
