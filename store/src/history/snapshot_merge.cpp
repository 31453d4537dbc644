// Appending snapshots table by table. Rows are not de-duplicated: a restore
// writes a row found twice twice, with the same values.
#include "qvl/store/history/snapshot_merge.hpp"

#include <nlohmann/json.hpp>

namespace qvl::store {

RowSnapshot merge_snapshots(std::span<const RowSnapshot> snapshots) {
  RowSnapshot out = RowSnapshot::object();
  for (const RowSnapshot& snapshot : snapshots) {
    if (!snapshot.is_object()) continue;
    for (const auto& [table, rows] : snapshot.items()) {
      nlohmann::json& list = out[table];
      if (!list.is_array()) list = nlohmann::json::array();
      if (!rows.is_array()) continue;
      for (const auto& row : rows) list.push_back(row);
    }
  }
  return out;
}

}  // namespace qvl::store
