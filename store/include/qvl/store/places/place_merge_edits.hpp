// The workspace edits that fold a duplicate place into the place that is
// kept, and that take such a merge back later. A merge moves the
// duplicate's facts, tasks and web links to the kept place, gives the kept
// place the duplicate's coordinates and country where it lacks its own and
// the duplicate's names as alternate names, and deletes the duplicate, all
// as one step "Merge places". Its two snapshots are all that is kept of the
// merge; the unmerge restores the before snapshot over the rows as they
// are now, as a step of its own (the checks that it may run belong to the
// place-merge list, places/place_merges.hpp).
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "qvl/store/db/row_snapshot.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store {

class TreeDocument;

//! The JSON array text of the integer ids of `table`'s rows in `snapshot`
//! (rows without an integer id are skipped).
std::string attachment_ids_json(std::string_view table, const RowSnapshot& snapshot);

//! The scope of a merge: both places, and the facts, tasks and web links
//! of the given JSON id arrays (fixed before the merge starts).
[[nodiscard]] std::expected<RowSnapshot, StoreError> snapshot_merged_places(TreeDocument& doc, std::int64_t kept_id,
                                                                            std::int64_t duplicate_id,
                                                                            std::string_view fact_ids,
                                                                            std::string_view task_ids,
                                                                            std::string_view web_link_ids);

//! Merges place `duplicate_id` into `kept_id` as the step "Merge places".
//! Fails before any change with "Select two different places" or "Both
//! places must exist"; an SQLite failure (a place gone meanwhile: "Query
//! returned no rows") rolls the merge back.
[[nodiscard]] std::expected<void, StoreError> merge_places_edit(TreeDocument& doc, std::int64_t kept_id,
                                                                std::int64_t duplicate_id);

//! Restores a merge step's before snapshot over its after snapshot under
//! `label`, with `scope` (the rows the step names, as they are now) as the
//! step's snapshots. A failing restore rolls back and is returned.
[[nodiscard]] std::expected<void, StoreError> unmerge_places_edit(TreeDocument& doc, std::string_view label,
                                                                  const WorkspaceScope& scope,
                                                                  const RowSnapshot& merge_before,
                                                                  const RowSnapshot& merge_after);

}  // namespace qvl::store
