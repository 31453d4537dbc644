// The undo snapshots of the tree-wide tools (find and replace, surname case,
// child sorting). Their edits touch rows chosen by a preview rather than by
// one record, so each scope is a list of row ids per table, read with one
// query per table.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "qvl/store/db/row_snapshot.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::tools {

//! The rows a find-and-replace apply touches, one id list per table.
struct FindReplaceIds {
  std::vector<std::int64_t> person_names;  //!< person_name rows of given-name and surname hits
  std::vector<std::int64_t> persons;       //!< persons whose summaries are refreshed
  std::vector<std::int64_t> places;        //!< place rows
  std::vector<std::int64_t> facts;         //!< fact rows
  std::vector<std::int64_t> notes;         //!< note rows
  std::vector<std::int64_t> sources;       //!< master_source rows
};

//! The ids in ascending order without repeats.
std::vector<std::int64_t> sorted_unique_ids(std::vector<std::int64_t> ids);

//! The rows of `table` (one of the store's own table names) whose id is in
//! `ids`, each as a RowObject: no query for an empty list; otherwise the ids
//! go as one JSON array parameter. A failing read is the error.
[[nodiscard]] std::expected<std::vector<RowObject>, StoreError> rows_by_id_list(TreeDocument& doc,
                                                                                std::string_view table,
                                                                                const std::vector<std::int64_t>& ids);

//! The snapshot of a find-and-replace apply: the keys person_name, person,
//! place, fact, note and master_source with the rows of their id lists.
[[nodiscard]] std::expected<nlohmann::json, StoreError> snapshot_find_replace_rows(TreeDocument& doc,
                                                                                   const FindReplaceIds& ids);

//! The snapshot of a surname conversion: the keys person_name and person.
[[nodiscard]] std::expected<nlohmann::json, StoreError> snapshot_surname_rows(
    TreeDocument& doc, const std::vector<std::int64_t>& name_ids, const std::vector<std::int64_t>& person_ids);

//! The snapshot of a child sort: the key child_link.
[[nodiscard]] std::expected<nlohmann::json, StoreError> snapshot_child_link_rows(
    TreeDocument& doc, const std::vector<std::int64_t>& link_ids);

}  // namespace qvl::store::tools
