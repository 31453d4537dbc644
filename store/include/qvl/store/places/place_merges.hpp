// Place merges after the fact: the list of "Merge places" steps that can
// still be taken back, the unmerge of one of them as a new step "Unmerge
// places", and the facts that use a set of places (shown beside a place).
//
// A merge can be taken back, outside the ordinary undo order, while the
// rows it touched still equal its after snapshot and no new place has taken
// the duplicate's name (place names are unique in a tree). The merge step
// itself is never edited: after an unmerge its rows no longer match, so it
// leaves the list; undoing the unmerge brings it back.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "qvl/store/attachments/usage_rows.hpp"
#include "qvl/store/db/row_snapshot.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::places {

//! One merge that can be taken back.
struct PlaceMerge {
  std::int64_t seq = 0;                //!< the merge step's sequence number
  std::string label;                   //!< the merged places' names joined by " / "
  std::optional<std::string> blocked;  //!< why it cannot be taken back now, or none

  bool operator==(const PlaceMerge&) const = default;
};

//! One fact of the usage scope of places.
struct PlaceScopeRow {
  std::string kind = "fact";                    //!< always "fact" here
  std::int64_t id = 0;                          //!< the fact
  std::optional<std::int64_t> person_id;        //!< the person, or a partner of the couple
  std::optional<std::string> person_name;       //!< that person's display name
  std::optional<std::string> fact_name;         //!< the fact type's name, else the tag
  std::optional<std::string> fact_date;         //!< the fact's date text
  std::optional<std::string> fact_place;        //!< the place's name
  std::optional<std::int64_t> certainty;        //!< none here
  std::optional<std::string> person_sort_name;  //!< none here

  bool operator==(const PlaceScopeRow&) const = default;
};

//! Writes {"seq","label","blocked"}.
void write_json(json::Writer& writer, const PlaceMerge& merge);
//! Writes the members of PlaceScopeRow in declaration order.
void write_json(json::Writer& writer, const PlaceScopeRow& row);

//! The (before, after) snapshots of the applied "Merge places" step `seq`.
//! No such step (or one undone, or of another label) is "Query returned no
//! rows"; a snapshot text that does not read is a message with the JSON
//! reader's text.
[[nodiscard]] std::expected<std::pair<RowSnapshot, RowSnapshot>, StoreError> load_merge_step(TreeDocument& doc,
                                                                                             std::int64_t seq);

//! The rows the tree holds now for every table and id that either snapshot
//! names (an empty list for a table without such rows).
[[nodiscard]] std::expected<RowSnapshot, StoreError> snapshot_current_rows(TreeDocument& doc, const RowSnapshot& before,
                                                                           const RowSnapshot& after);

//! Whether the current rows of the step still equal its after snapshot:
//! as many rows per table, each matched by id with every recorded member
//! present and of the same JSON value (integers and reals differ).
[[nodiscard]] std::expected<bool, StoreError> merge_rows_unchanged(TreeDocument& doc, const RowSnapshot& before,
                                                                   const RowSnapshot& after);

//! The message that blocks the unmerge when another place now bears the
//! name of a place in the before snapshot; none otherwise.
[[nodiscard]] std::expected<std::optional<std::string>, StoreError> unmerge_name_conflict(TreeDocument& doc,
                                                                                          const RowSnapshot& before);

//! The unchanged merges, newest first; the first step that cannot be read
//! or tested fails the whole list.
[[nodiscard]] std::expected<std::vector<PlaceMerge>, StoreError> list_place_merge_steps(TreeDocument& doc);

//! Takes the merge `seq` back as the step "Unmerge places". Fails with the
//! no-rows error, "Merged places or facts changed; undo later edits before
//! unmerging.", the name conflict message, or the restore's error (rolled
//! back).
[[nodiscard]] std::expected<void, StoreError> revert_place_merge(TreeDocument& doc, std::int64_t seq);

//! The facts whose place is one of `place_ids`, one row per person (both
//! partners for a couple's fact, one row without a person when there is
//! none), ordered by display name, person, date and fact.
[[nodiscard]] std::expected<std::vector<PlaceScopeRow>, StoreError> place_usage_rows(
    TreeDocument& doc, std::span<const std::int64_t> place_ids);

//! The facts on place `place_id`, each once: under its person, or a
//! couple's first partner (else its second), by that person's display
//! name (none first), then date. SQLite errors are returned.
[[nodiscard]] std::expected<std::vector<UsageRow>, StoreError> place_fact_usage(TreeDocument& doc,
                                                                                std::int64_t place_id);

}  // namespace qvl::store::places
