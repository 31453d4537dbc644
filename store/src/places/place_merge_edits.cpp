// Merge and unmerge of places. The merge fixes the ids of the duplicate's
// facts, tasks and web links before its frame opens, so the after snapshot
// reads exactly the rows the before snapshot held: what a later unmerge
// compares and restores.
#include "qvl/store/places/place_merge_edits.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/attachments/attachments.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/places/place.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

namespace {

// place_from_row gets its columns from this list, so a change to the columns or their order has to
// be made in both.
constexpr std::string_view merged_place_sql =
    "SELECT id,name,display_name,latitude,longitude,hierarchy_json,country_code,alternate_names_json FROM place "
    "WHERE id=?1";

[[nodiscard]] std::expected<Place, StoreError> read_merged_place(TreeDocument& doc, std::int64_t id) {
  return query_row<Place>(doc, merged_place_sql, {id},
                          [](const Row& row) -> std::expected<Place, StoreError> { return place_from_row(row); });
}

// Both coordinates must be present, finite and in range. Half a pair counts as no location at all,
// which lets the merge take the other place's pair.
bool valid_pair(const Place& place) {
  return place.latitude && place.longitude && std::isfinite(*place.latitude) && std::isfinite(*place.longitude) &&
         std::fabs(*place.latitude) <= 90 && std::fabs(*place.longitude) <= 180;
}

// The kept place's alternates, then the duplicate's, then the duplicate's
// name, in byte order, each once.
std::string merged_alternates(const Place& kept, const Place& duplicate) {
  // With alternates "York" on the kept place, "Eboracum" and "York" on the duplicate and "Yorke"
  // as the duplicate's name, the result is Eboracum, York, Yorke.
  std::vector<std::string> names = kept.alternate_names;
  names.insert(names.end(), duplicate.alternate_names.begin(), duplicate.alternate_names.end());
  // The duplicate's row is deleted by the merge, so its name survives on the kept place only as an
  // alternate.
  names.push_back(duplicate.name);
  std::stable_sort(names.begin(), names.end());
  // std::unique drops only neighbouring repeats, so the sort has to come first.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return nlohmann::json(names).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// Returns the ids of one table's rows as JSON text, ready for json_each. A table that is absent or
// not an array gives "[]", which json_each expands to no rows; rows without an id are skipped.
std::string attachment_ids_json(std::string_view table, const RowSnapshot& snapshot) {
  nlohmann::json ids = nlohmann::json::array();
  auto rows = snapshot.find(table);
  if (rows != snapshot.end() && rows->is_array()) {
    for (const auto& row : *rows)
      if (auto id = json_row_id(row)) ids.push_back(*id);
  }
  return ids.dump();
}

// Selects facts, tasks and web links by fixed id lists, not by the place they point to. After the
// merge they point to the kept place, so a search by the duplicate's id would no longer find them.
// The place query names both ids and finds only the kept row once the duplicate is deleted.
std::expected<RowSnapshot, StoreError> snapshot_merged_places(TreeDocument& doc, std::int64_t kept_id,
                                                              std::int64_t duplicate_id, std::string_view fact_ids,
                                                              std::string_view task_ids,
                                                              std::string_view web_link_ids) {
  constexpr std::string_view listed = "id IN (SELECT value FROM json_each(?1))";
  QVL_TRY(snapshot, snapshot_rows(doc, "place", "id IN (?1,?2)", {kept_id, duplicate_id}));
  QVL_TRY(facts, snapshot_rows(doc, "fact", listed, {fact_ids}));
  QVL_TRY(tasks, snapshot_rows(doc, "task", listed, {task_ids}));
  QVL_TRY(web_links, snapshot_rows(doc, "web_link", listed, {web_link_ids}));
  merge_snapshot(snapshot, std::move(facts));
  merge_snapshot(snapshot, std::move(tasks));
  merge_snapshot(snapshot, std::move(web_links));
  return snapshot;
}

std::expected<void, StoreError> merge_places_edit(TreeDocument& doc, std::int64_t kept_id, std::int64_t duplicate_id) {
  // Without this test, equal ids would count one row below and give the misleading message that a
  // place is missing.
  if (kept_id == duplicate_id) return std::unexpected(StoreError::message("Select two different places"));
  QVL_TRY(found, query_integer(doc, "SELECT COUNT(*) FROM place WHERE id IN (?1,?2)", {kept_id, duplicate_id}));
  if (found != 2) return std::unexpected(StoreError::message("Both places must exist"));

  QVL_TRY(facts, rows_as_json(doc, "fact", "place_id=?1", {duplicate_id}));
  // The rows are wrapped under their table name because attachment_ids_json looks them up by
  // table.
  const std::string fact_ids = attachment_ids_json("fact", nlohmann::json{{"fact", std::move(facts)}});
  const LinkTarget duplicate_target{core::TargetKind::Place, duplicate_id};
  const LinkTarget kept_target{core::TargetKind::Place, kept_id};
  nlohmann::json attachments = nlohmann::json::object();
  // Only the duplicate's attachments are collected; those already on the kept place are not
  // changed by the merge.
  QVL_CHECK(snapshot_attachments(attachments, doc, {&duplicate_target, 1}, attachment_tables));
  const std::string task_ids = attachment_ids_json("task", attachments);
  const std::string web_link_ids = attachment_ids_json("web_link", attachments);

  auto scope = [&](TreeDocument& d) {
    return snapshot_merged_places(d, kept_id, duplicate_id, fact_ids, task_ids, web_link_ids);
  };
  return run_workspace_frame(doc, "Merge places", scope, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    // Both rows are read before the first update, so each later step works from the values as they
    // stood before the merge.
    QVL_TRY(kept, read_merged_place(d, kept_id));
    QVL_TRY(duplicate, read_merged_place(d, duplicate_id));
    // The coordinates come from one row as a pair, never one from each. The kept place gives way
    // only when its pair is invalid and the duplicate's is valid: null/null against 53.96/-1.08
    // takes the duplicate's. If neither is valid, the kept values stay.
    const Place& located = !valid_pair(kept) && valid_pair(duplicate) ? duplicate : kept;
    // The country code is chosen apart from the coordinates, and a blank code counts as none. The
    // kept place can therefore keep its code while taking the duplicate's location.
    const bool kept_has_code = kept.country_code && !core::trim_white_space(*kept.country_code).empty();
    const std::optional<std::string>& country_code = kept_has_code ? kept.country_code : duplicate.country_code;
    QVL_CHECK(execute_sql(d,
                          "UPDATE place SET latitude=?1,longitude=?2,country_code=?3,updated_at=datetime('now') "
                          "WHERE id=?4",
                          {located.latitude, located.longitude, country_code, kept_id}));
    const std::string alternates = merged_alternates(kept, duplicate);
    QVL_CHECK(execute_sql(d, "UPDATE place SET alternate_names_json=?1 WHERE id=?2", {alternates, kept_id}));
    // Facts and attachments move to the kept place before the duplicate is deleted, so none is
    // left pointing to a removed row.
    QVL_CHECK(execute_sql(d, "UPDATE fact SET place_id=?1 WHERE place_id=?2", {kept_id, duplicate_id}));
    QVL_CHECK(retarget_attachments(d, duplicate_target, kept_target, attachment_tables));
    QVL_CHECK(execute_sql(d, "DELETE FROM place WHERE id=?1", {duplicate_id}));
    return {};
  });
}

// Makes no check of its own. revert_place_merge tests that the merged rows are unchanged and the
// names still free before it calls this.
std::expected<void, StoreError> unmerge_places_edit(TreeDocument& doc, std::string_view label,
                                                    const WorkspaceScope& scope, const RowSnapshot& merge_before,
                                                    const RowSnapshot& merge_after) {
  return run_workspace_frame(doc, label, scope,
                             [&](TreeDocument& d) { return apply_snapshot(d, merge_before, merge_after); });
}

}  // namespace qvl::store
