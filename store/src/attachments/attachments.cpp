// Snapshot, delete, move and count of the attachments of records. The
// target clause is written into the statement text: kinds come from the
// fixed kind table and ids are integers, so nothing from outside reaches the
// SQL text; table names come from the callers' fixed lists.
#include "qvl/store/attachments/attachments.hpp"

#include <array>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/record_codes.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/families/relationship.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store {

namespace {

using core::TargetKind;

// One row of the attachment matrix: the kinds a table may point at, in the
// order of TargetKind (person … place).
struct Accepts {
  std::string_view table;
  // Indexed by the numeric value of TargetKind. Reordering the enum shifts the meaning of each
  // column, and a ninth kind needs a wider array, a new entry in each row and a higher bound in
  // table_accepts_kind.
  std::array<bool, 8> kinds;
};

// Each table name appears once, since the lookup stops at the first match. The columns of note and
// record_note do not overlap: note takes the first three kinds, record_note the next four, and the
// last kind (place) has neither.
constexpr std::array<Accepts, 7> accept_matrix = {{
    {"note", {true, true, true, false, false, false, false, false}},
    {"record_note", {false, false, false, true, true, true, true, false}},
    {"task", {true, true, true, true, true, true, true, true}},
    {"tag_link", {true, true, true, false, false, false, false, false}},
    {"web_link", {true, true, true, true, true, true, true, true}},
    {"media_link", {true, true, true, true, true, false, false, false}},
    {"citation_link", {true, true, true, false, false, false, false, false}},
}};

// "(target_kind='k' AND target_id=n)" for each target the table accepts,
// joined by " OR "; nothing when it accepts none of them.
std::optional<std::string> target_clause(std::string_view table, std::span<const LinkTarget> targets) {
  std::string clause;
  for (const LinkTarget& target : targets) {
    // Targets of a kind the table cannot hold are left out, so a mixed list can be passed for all
    // tables at once.
    if (!table_accepts_kind(table, target.kind)) continue;
    if (!clause.empty()) clause += " OR ";
    clause += fmt::format("(target_kind='{}' AND target_id={})", core::target_kind_text(target.kind), target.id);
  }
  // No value, rather than empty text, makes the callers skip the table instead of building a
  // statement with nothing after WHERE.
  if (clause.empty()) return std::nullopt;
  return clause;
}

// Shared body of retarget_attachments and move_attachments, which differ only in the verb and so
// in what happens when a moved row meets a uniqueness constraint. The first failing table ends the
// loop.
[[nodiscard]] std::expected<void, StoreError> point_attachments(TreeDocument& doc, std::string_view verb,
                                                                const LinkTarget& from, const LinkTarget& to,
                                                                std::span<const std::string_view> tables) {
  for (std::string_view table : tables) {
    // Both ends must be allowed. Moving from a person to a place skips note, because its place
    // column is false, and leaves those rows on the person; task accepts both kinds and is
    // updated.
    if (!table_accepts_kind(table, from.kind) || !table_accepts_kind(table, to.kind)) continue;
    std::string sql =
        fmt::format("{} {} SET target_kind=?1, target_id=?2 WHERE target_kind=?3 AND target_id=?4", verb, table);
    QVL_CHECK(
        execute_sql(doc, sql, {core::target_kind_text(to.kind), to.id, core::target_kind_text(from.kind), from.id}));
  }
  return {};
}

// Only the table name is formatted into the text; kind and id are bound. Callers pass table names
// as literals.
[[nodiscard]] std::expected<std::int64_t, StoreError> count_in(TreeDocument& doc, std::string_view table,
                                                               TargetKind kind, std::int64_t id) {
  return query_integer(doc, fmt::format("SELECT COUNT(*) FROM {} WHERE target_kind=?1 AND target_id=?2", table),
                       {core::target_kind_text(kind), id});
}

}  // namespace

// The gate that the snapshot, delete, move and count methods share. A table missing from the
// matrix accepts nothing, so those that loop over tables pass over it without an error: a new
// attachment table needs a row there first.
bool table_accepts_kind(std::string_view table, TargetKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  // Keeps the index inside the eight columns. A negative enum value turns into a huge number in
  // the cast to size_t, so this one test catches it too.
  if (index >= 8) return false;
  for (const Accepts& row : accept_matrix)
    if (row.table == table) return row.kinds[index];
  return false;
}

std::expected<void, StoreError> snapshot_attachments(nlohmann::json& snapshot, TreeDocument& doc,
                                                     std::span<const LinkTarget> targets,
                                                     std::span<const std::string_view> tables) {
  for (std::string_view table : tables) {
    std::optional<std::string> clause = target_clause(table, targets);
    if (!clause) {
      // The table still gets its key with an empty list, so a reader of the snapshot can tell "no
      // rows" from "table not covered".
      snapshot[std::string(table)] = nlohmann::json::array();
      continue;
    }
    QVL_TRY(rows, snapshot_rows(doc, table, *clause, {}));
    merge_snapshot(snapshot, std::move(rows));
  }
  return {};
}

// A table that accepts none of the targets is skipped, and so is each table when the target list
// is empty. A DELETE without a condition can therefore not arise here.
std::expected<void, StoreError> delete_attachments(TreeDocument& doc, std::span<const LinkTarget> targets,
                                                   std::span<const std::string_view> tables) {
  for (std::string_view table : tables)
    if (std::optional<std::string> clause = target_clause(table, targets))
      QVL_CHECK(doc.execute_batch(fmt::format("DELETE FROM {} WHERE {}", table, *clause)));
  return {};
}

// With a plain UPDATE, a row that would break a uniqueness constraint makes the statement fail,
// and the error reaches the caller.
std::expected<void, StoreError> retarget_attachments(TreeDocument& doc, const LinkTarget& from, const LinkTarget& to,
                                                     std::span<const std::string_view> tables) {
  return point_attachments(doc, "UPDATE", from, to, tables);
}

// With OR IGNORE, a row that would break a uniqueness constraint stays on the old target and the
// call still succeeds. For example, record_note holds one note per target, so when citations 5 and
// 8 both have one, moving 5 to 8 leaves the note of 5 where it was. A caller that removes the old
// record must deal with such leftovers.
std::expected<void, StoreError> move_attachments(TreeDocument& doc, const LinkTarget& from, const LinkTarget& to,
                                                 std::span<const std::string_view> tables) {
  return point_attachments(doc, "UPDATE OR IGNORE", from, to, tables);
}

void write_json(json::Writer& writer, const AttachmentCounts& counts) {
  writer.begin_object();
  writer.member("notes", counts.notes);
  writer.member("tasks_open", counts.tasks_open);
  writer.member("tasks_total", counts.tasks_total);
  writer.member("web_links", counts.web_links);
  writer.member("media", counts.media);
  writer.member("citations", counts.citations);
  writer.end_object();
}

// Fills the counts one query at a time and returns the first error instead of a partial result. A
// count whose table does not accept the kind keeps the initial value from AttachmentCounts.
std::expected<AttachmentCounts, StoreError> count_attachments(TreeDocument& doc, TargetKind kind, std::int64_t id) {
  AttachmentCounts counts;
  // A kind has its notes in at most one of the two tables, so the order of these tests does not
  // matter. For record_note the count is 0 or 1, because its upsert keeps one row per target.
  if (table_accepts_kind("note", kind)) {
    QVL_TRY(notes, count_in(doc, "note", kind, id));
    counts.notes = notes;
  } else if (table_accepts_kind("record_note", kind)) {
    QVL_TRY(notes, count_in(doc, "record_note", kind, id));
    counts.notes = notes;
  }
  // Citations refer to their master source through a column of their own, not through
  // citation_link, whose matrix row refuses this kind. Without this branch a source would show no
  // citations.
  if (kind == TargetKind::MasterSource) {
    QVL_TRY(citations, query_integer(doc, "SELECT COUNT(*) FROM citation WHERE master_source_id=?1", {id}));
    counts.citations = citations;
  } else if (table_accepts_kind("citation_link", kind)) {
    QVL_TRY(citations, count_in(doc, "citation_link", kind, id));
    counts.citations = citations;
  }
  // Open tasks are those with complete=0; the total below counts the same target without that
  // test. No matrix check is needed for task and web_link, since both accept all eight kinds.
  QVL_TRY(open, query_integer(doc, "SELECT COUNT(*) FROM task WHERE target_kind=?1 AND target_id=?2 AND complete=0",
                              {core::target_kind_text(kind), id}));
  counts.tasks_open = open;
  QVL_TRY(total, count_in(doc, "task", kind, id));
  counts.tasks_total = total;
  QVL_TRY(web_links, count_in(doc, "web_link", kind, id));
  counts.web_links = web_links;
  if (table_accepts_kind("media_link", kind)) {
    QVL_TRY(media, count_in(doc, "media_link", kind, id));
    counts.media = media;
  }
  return counts;
}

// Gathers the person, then the facts recorded on the person, then what relationship_fact_ids gives
// for each couple the person belongs to. Person 7 with facts 11 and 12 and couple 3 gives person
// 7, facts 11 and 12 in the order the query returns them, then the targets owned by couple 3. This
// method adds no target for the couple record itself.
std::expected<std::vector<LinkTarget>, StoreError> person_targets(TreeDocument& doc, std::int64_t person_id) {
  std::vector<LinkTarget> targets = {{TargetKind::Person, person_id}};
  QVL_TRY(facts, query_id_column(doc, "SELECT id FROM fact WHERE target_kind='person' AND target_id=?1", {person_id}));
  for (std::int64_t fact : facts) targets.push_back({TargetKind::Fact, fact});
  // The person may stand on either side of a couple. Both tests use ?1, so a single bound value
  // serves them.
  QVL_TRY(couples,
          query_id_column(doc, "SELECT id FROM relationship WHERE person1_id=?1 OR person2_id=?1", {person_id}));
  for (std::int64_t couple : couples) {
    QVL_TRY(owned, relationship_fact_ids(doc, couple));
    targets.insert(targets.end(), owned.begin(), owned.end());
  }
  return targets;
}

}  // namespace qvl::store
