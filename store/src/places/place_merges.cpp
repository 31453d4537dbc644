// Listing and taking back place merges, and the usage scope of places. A
// merge is compared with the tree member by member, with JSON's own value
// kinds: a real that now reads as an integer, or the reverse, counts as a
// change, as any other edit of the merged rows does.
#include "qvl/store/places/place_merges.hpp"

#include <cstdint>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/json/record.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/places/place_merge_edits.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/history/snapshot_merge.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store::places {

namespace {

using SnapshotTables = std::map<std::string, std::vector<json::Value>>;

// Reads stored text as a map from table name to a list of rows, so any other shape fails with the
// reader's message. The result starts as an explicit object, so a record without tables stays an
// object and not a JSON null.
[[nodiscard]] std::expected<RowSnapshot, StoreError> read_merge_snapshot(std::string_view text) {
  auto tables = json::read_text<SnapshotTables>(text);
  if (!tables) return std::unexpected(StoreError::message(std::move(tables).error()));
  RowSnapshot snapshot = RowSnapshot::object();
  for (auto& [table, rows] : *tables) snapshot[table] = std::move(rows);
  return snapshot;
}

// True when the number can be read as int64 without wrapping. Signed values pass at once; unsigned
// ones pass up to 9223372036854775807.
bool fits_signed(const nlohmann::json& number) {
  return !number.is_number_unsigned() ||
         number.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

// Equal JSON values: integers (signed or unsigned as read) equal integers,
// reals equal reals, containers element by element.
bool same_value(const nlohmann::json& a, const nlohmann::json& b) {
  if (a.is_number() && b.is_number()) {
    // A real equals only another real, so 1 and 1.0 differ here although nlohmann's own == would
    // call them equal.
    if (a.is_number_float() || b.is_number_float())
      return a.is_number_float() && b.is_number_float() && a.get<double>() == b.get<double>();
    // Two unsigned values are compared as unsigned, so numbers above the int64 range still compare
    // correctly.
    if (a.is_number_unsigned() && b.is_number_unsigned()) return a.get<std::uint64_t>() == b.get<std::uint64_t>();
    // Covers signed against unsigned, and signed against signed. The range test matters for -1
    // against 18446744073709551615: read as int64, the second would also be -1 and the two would
    // match.
    return fits_signed(a) && fits_signed(b) && a.get<std::int64_t>() == b.get<std::int64_t>();
  }
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!same_value(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object()) {
    // Equal sizes, with each key of one object found in the other, mean the key sets are the same,
    // so one pass is enough. The order of keys plays no part.
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a.items()) {
      auto other = b.find(key);
      if (other == b.end() || !same_value(value, *other)) return false;
    }
    return true;
  }
  // Numbers, arrays and objects are dealt with above, and the types are equal by now, so this
  // compares strings, booleans and nulls.
  return a == b;
}

// Whether every member the recorded row holds is in the current row with
// the same value; members only the current row has are not compared.
bool matches_recorded(const nlohmann::json& current, const nlohmann::json& recorded) {
  // A recorded entry that is not an object matches no row, so a damaged record counts as a change.
  if (!recorded.is_object()) return false;
  for (const auto& [key, value] : recorded.items()) {
    auto now = current.find(key);
    if (now == current.end() || !same_value(value, *now)) return false;
  }
  return true;
}

// Returns a reference into the snapshot, which must outlive its use. The static empty array gives
// a missing table something lasting to refer to, so callers can loop without a test.
const nlohmann::json& table_rows(const RowSnapshot& snapshot, const std::string& table) {
  static const nlohmann::json none = nlohmann::json::array();
  auto rows = snapshot.find(table);
  return rows != snapshot.end() && rows->is_array() ? *rows : none;
}

// Joins the names of the places as they were before the merge, in recorded order, such as "York /
// Yorke". Rows without a text name are skipped, so the label can be empty.
std::string merge_label(const RowSnapshot& before) {
  std::string label;
  for (const auto& row : table_rows(before, "place")) {
    if (!row.is_object()) continue;
    auto name = row.find("name");
    if (name == row.end() || !name->is_string()) continue;
    if (!label.empty()) label += " / ";
    label += name->get<std::string>();
  }
  return label;
}

// Reads columns 0 to 5 in the order that both place_usage_rows and place_fact_usage select them,
// so the three must change together. The person columns are optional because a LEFT JOIN may find
// nobody. Kind, certainty and sort name are not read and keep their defaults.
[[nodiscard]] std::expected<PlaceScopeRow, StoreError> scope_row_from(const Row& row) {
  PlaceScopeRow scope;
  QVL_TRY(id, row.get_i64(0));
  QVL_TRY(person_id, row.get_optional_i64(1));
  QVL_TRY(person_name, row.get_optional_text(2));
  QVL_TRY(fact_name, row.get_optional_text(3));
  QVL_TRY(fact_date, row.get_optional_text(4));
  QVL_TRY(fact_place, row.get_optional_text(5));
  scope.id = id;
  scope.person_id = person_id;
  scope.person_name = std::move(person_name);
  scope.fact_name = std::move(fact_name);
  scope.fact_date = std::move(fact_date);
  scope.fact_place = std::move(fact_place);
  return scope;
}

}  // namespace

// The blocked member carries the text from unmerge_name_conflict; it holds no text when no name
// stands in the way.
void write_json(json::Writer& writer, const PlaceMerge& merge) {
  writer.begin_object();
  writer.member("seq", merge.seq);
  writer.member("label", merge.label);
  writer.member("blocked", merge.blocked);
  writer.end_object();
}

void write_json(json::Writer& writer, const PlaceScopeRow& row) {
  writer.begin_object();
  writer.member("kind", row.kind);
  writer.member("id", row.id);
  writer.member("person_id", row.person_id);
  writer.member("person_name", row.person_name);
  writer.member("fact_name", row.fact_name);
  writer.member("fact_date", row.fact_date);
  writer.member("fact_place", row.fact_place);
  writer.member("certainty", row.certainty);
  writer.member("person_sort_name", row.person_sort_name);
  writer.end_object();
}

// Returns the rows before the merge first and those after it second. The query accepts only an
// applied step whose label is the exact text merge_places_edit passes, so an undone merge or
// another kind of edit is not found by its seq. Changing that label means changing it here and in
// list_place_merge_steps.
std::expected<std::pair<RowSnapshot, RowSnapshot>, StoreError> load_merge_step(TreeDocument& doc, std::int64_t seq) {
  struct Texts {
    std::string before, after;
  };
  QVL_TRY(texts,
          query_row<Texts>(
              doc, "SELECT before_json,after_json FROM op_history WHERE seq=?1 AND applied=1 AND label='Merge places'",
              {seq}, [](const Row& row) -> std::expected<Texts, StoreError> {
                QVL_TRY(before, row.get_text(0));
                QVL_TRY(after, row.get_text(1));
                return Texts{std::move(before), std::move(after)};
              }));
  QVL_TRY(before, read_merge_snapshot(texts.before));
  QVL_TRY(after, read_merge_snapshot(texts.after));
  return std::pair{std::move(before), std::move(after)};
}

// Rereads the rows named on either side. The duplicate place is only in the before rows, and
// including it is what shows whether a row with its id exists again.
std::expected<RowSnapshot, StoreError> snapshot_current_rows(TreeDocument& doc, const RowSnapshot& before,
                                                             const RowSnapshot& after) {
  const RowSnapshot both[] = {before, after};
  return reread_snapshot(doc, merge_snapshots(both));
}

// Compares the rows as they are now with those recorded after the merge. Rows are paired by id, so
// their order does not matter.
std::expected<bool, StoreError> merge_rows_unchanged(TreeDocument& doc, const RowSnapshot& before,
                                                     const RowSnapshot& after) {
  QVL_TRY(current, snapshot_current_rows(doc, before, after));
  for (const auto& [table, rows] : current.items()) {
    const nlohmann::json& recorded = table_rows(after, table);
    // The count catches rows that came or went. The before rows name two places and the after rows
    // one; if the duplicate's id exists again, 2 against 1 ends the comparison.
    if (rows.size() != recorded.size()) return false;
    for (const auto& row : rows) {
      const std::optional<std::int64_t> id = json_row_id(row);
      bool matched = false;
      for (const auto& candidate : recorded) {
        if (json_row_id(candidate) == id && matches_recorded(row, candidate)) {
          matched = true;
          break;
        }
      }
      if (!matched) return false;
    }
  }
  return true;
}

// Returns the message to show, or an empty optional when both old names are free. If "Yorke" with
// id 7 was merged into "York" with id 4, a new "Yorke" with id 9 blocks the unmerge.
std::expected<std::optional<std::string>, StoreError> unmerge_name_conflict(TreeDocument& doc,
                                                                            const RowSnapshot& before) {
  for (const auto& row : table_rows(before, "place")) {
    const std::optional<std::int64_t> id = json_row_id(row);
    if (!id) continue;
    auto name = row.find("name");
    if (name == row.end() || !name->is_string()) continue;
    const std::string text = name->get<std::string>();
    // Excluding the row's own id keeps the kept place, which still bears its name, from counting
    // as a conflict with itself.
    QVL_TRY(other, query_first_row<std::int64_t>(doc, "SELECT id FROM place WHERE name=?1 AND id<>?2", {text, *id},
                                                 [](const Row& r) { return r.get_i64(0); }));
    if (other)
      return std::optional<std::string>(
          "\u201c" + text +
          "\u201d has been entered again as a new place since the merge. Rename the new place to an unused name, "
          "then unmerge. Its facts will remain with the renamed place.");
  }
  return std::optional<std::string>{};
}

// Lists the merges newest first. An error in loading or checking any one of them fails the whole
// list instead of leaving that merge out.
std::expected<std::vector<PlaceMerge>, StoreError> list_place_merge_steps(TreeDocument& doc) {
  QVL_TRY(seqs, query_id_column(
                    doc, "SELECT seq FROM op_history WHERE applied=1 AND label='Merge places' ORDER BY seq DESC", {}));
  std::vector<PlaceMerge> merges;
  for (std::int64_t seq : seqs) {
    QVL_TRY(step, load_merge_step(doc, seq));
    QVL_TRY(unchanged, merge_rows_unchanged(doc, step.first, step.second));
    // A merge whose rows have changed is left out, while one stopped only by a name is still
    // listed, with the reason in blocked, because a rename can clear it.
    if (!unchanged) continue;
    QVL_TRY(blocked, unmerge_name_conflict(doc, step.first));
    merges.push_back(PlaceMerge{seq, merge_label(step.first), std::move(blocked)});
  }
  return merges;
}

// Runs the same two checks as the list again, because the tree may have changed since the list was
// read. Both come before the frame opens, so a refusal writes nothing.
std::expected<void, StoreError> revert_place_merge(TreeDocument& doc, std::int64_t seq) {
  QVL_TRY(step, load_merge_step(doc, seq));
  const auto& [before, after] = step;
  QVL_TRY(unchanged, merge_rows_unchanged(doc, before, after));
  if (!unchanged)
    return std::unexpected(StoreError::message("Merged places or facts changed; undo later edits before unmerging."));
  QVL_TRY(conflict, unmerge_name_conflict(doc, before));
  if (conflict) return std::unexpected(StoreError::message(std::move(*conflict)));
  // The unmerge frame covers the rows from both sides of the merge, so the duplicate that comes
  // back falls in its scope too.
  auto scope = [&](TreeDocument& d) { return snapshot_current_rows(d, before, after); };
  return unmerge_places_edit(doc, "Unmerge places", scope, before, after);
}

// Gives one row per fact and person, so a relationship fact with persons 3 and 8 appears twice
// under the same fact id. A fact without a matching person stays in the list with null person
// columns. The fact name falls back to the raw tag when fact_type has no name for it.
std::expected<std::vector<PlaceScopeRow>, StoreError> place_usage_rows(TreeDocument& doc,
                                                                       std::span<const std::int64_t> place_ids) {
  // An empty span becomes "[]", which selects no facts.
  const std::string ids = nlohmann::json(std::vector<std::int64_t>(place_ids.begin(), place_ids.end())).dump();
  return collect_rows<PlaceScopeRow>(
      doc,
      "SELECT f.id,p.id,p.display_name,COALESCE((SELECT name FROM fact_type WHERE tag=f.tag),f.tag),f.date_text,"
      "pl.name\n"
      "  FROM fact f JOIN place pl ON pl.id=f.place_id\n"
      "  LEFT JOIN relationship r ON f.target_kind='relationship' AND r.id=f.target_id\n"
      "  LEFT JOIN person p ON (f.target_kind='person' AND p.id=f.target_id)\n"
      "  OR (f.target_kind='relationship' AND p.id IN (r.person1_id,r.person2_id))\n"
      "  WHERE f.place_id IN (SELECT value FROM json_each(?1))\n"
      "  ORDER BY p.display_name,p.id,f.date_sort1,f.id",
      {ids}, scope_row_from);
}

// Unlike place_usage_rows, this attaches one person to a fact: for a relationship person1, or
// person2 when person1 is null. A relationship fact therefore counts once for the place instead of
// once for each partner.
std::expected<std::vector<UsageRow>, StoreError> place_fact_usage(TreeDocument& doc, std::int64_t place_id) {
  return collect_rows<UsageRow>(
      doc,
      "SELECT f.id,p.id,p.display_name,COALESCE((SELECT name FROM fact_type WHERE tag=f.tag),f.tag),f.date_text,"
      "(SELECT COALESCE(name,display_name) FROM place WHERE id=f.place_id) FROM fact f LEFT JOIN relationship r ON "
      "f.target_kind='relationship' AND r.id=f.target_id LEFT JOIN person p ON p.id=CASE WHEN "
      "f.target_kind='person' THEN f.target_id ELSE COALESCE(r.person1_id,r.person2_id) END WHERE f.place_id=?1 "
      "ORDER BY p.display_name,f.date_sort1",
      {place_id}, [](const Row& row) -> std::expected<UsageRow, StoreError> {
        QVL_TRY(fact, scope_row_from(row));
        // The values are given by position, so their order must follow the members of UsageRow.
        // The two nullopt entries fill members that this query has no value for.
        return UsageRow{std::move(fact.kind),
                        fact.id,
                        fact.person_id,
                        std::move(fact.person_name),
                        std::move(fact.fact_name),
                        std::nullopt,
                        std::move(fact.fact_date),
                        std::move(fact.fact_place),
                        std::nullopt};
      });
}

}  // namespace qvl::store::places
