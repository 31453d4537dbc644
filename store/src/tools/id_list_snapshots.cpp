// Snapshots by id list. The ids travel as one JSON array bound to ?1 and
// expanded by json_each, so a scope of any size is one statement per table.
#include "qvl/store/tools/id_list_snapshots.hpp"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"

namespace qvl::store::tools {

namespace {

// Reads the current rows of chosen tables by id and returns them as one JSON object, keyed by
// table name with an array of rows under each. The snapshot functions differ only in the table and
// id pairs they hand to snapshot_of, which calls rows_by_id_list for each pair in turn. TableIds
// only borrows its id list, so the caller's vectors must outlive the call.
struct TableIds {
  std::string_view table;
  const std::vector<std::int64_t>* ids;
};

[[nodiscard]] std::expected<nlohmann::json, StoreError> snapshot_of(TreeDocument& doc,
                                                                    std::initializer_list<TableIds> tables) {
  nlohmann::json snapshot = nlohmann::json::object();
  for (const TableIds& entry : tables) {
    // The first table that fails ends the whole snapshot with its error, so a caller never gets a
    // partial object.
    QVL_TRY(rows, rows_by_id_list(doc, entry.table, *entry.ids));
    // A table with no ids still gets its key, with an empty array.
    snapshot[std::string(entry.table)] = nlohmann::json(std::move(rows));
  }
  return snapshot;
}

}  // namespace

std::vector<std::int64_t> sorted_unique_ids(std::vector<std::int64_t> ids) {
  // std::unique drops only adjacent repeats, so the sort has to come first: {7,3,7} becomes
  // {3,7,7}, then {3,7}.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

std::expected<std::vector<RowObject>, StoreError> rows_by_id_list(TreeDocument& doc, std::string_view table,
                                                                  const std::vector<std::int64_t>& ids) {
  if (ids.empty()) return std::vector<RowObject>{};
  const std::string list = nlohmann::json(ids).dump();
  // IN tests membership, so an id listed twice still yields its row once, and an id without a row
  // is left out without an error.
  return rows_as_json(doc, table, "id IN (SELECT value FROM json_each(?1))", {list});
}

std::expected<nlohmann::json, StoreError> snapshot_find_replace_rows(TreeDocument& doc, const FindReplaceIds& ids) {
  return snapshot_of(doc, {{"person_name", &ids.person_names},
                           {"person", &ids.persons},
                           {"place", &ids.places},
                           {"fact", &ids.facts},
                           {"note", &ids.notes},
                           {"master_source", &ids.sources}});
}

std::expected<nlohmann::json, StoreError> snapshot_surname_rows(TreeDocument& doc,
                                                                const std::vector<std::int64_t>& name_ids,
                                                                const std::vector<std::int64_t>& person_ids) {
  return snapshot_of(doc, {{"person_name", &name_ids}, {"person", &person_ids}});
}

std::expected<nlohmann::json, StoreError> snapshot_child_link_rows(TreeDocument& doc,
                                                                   const std::vector<std::int64_t>& link_ids) {
  return snapshot_of(doc, {{"child_link", &link_ids}});
}

}  // namespace qvl::store::tools
