// The undo history of a tree: every edit records one step in op_history with
// the rows it touched before and after (RowSnapshot values, stored as compact
// JSON that other parts of the program read with SQLite's JSON functions).
// Undo writes back the before rows of the newest applied step, redo the after
// rows of the oldest undone one.
//
// record_operation runs inside the caller's savepoint so that the step and
// the change it describes commit or roll back together; undo_step and
// redo_step open their own transaction and must run outside any.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "qvl/store/db/row_snapshot.hpp"
#include "qvl/store/db/sqlite.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! Steps the history keeps: a new step prunes every step at least this far
//! below the newest seq.
inline constexpr std::int64_t history_step_limit = 500;

//! What undo and redo report of the step they replayed.
struct OpInfo {
  std::string kind;                    //!< snake_case name of the edit
  std::string label;                   //!< user-facing label
  std::vector<std::int64_t> affected;  //!< persons affected, the main one first

  bool operator==(const OpInfo&) const = default;
};

//! An SQL value that owns its text or bytes, decoded from a snapshot row.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

//! The tables a restore may write, children before parents.
std::span<const std::string_view> restore_order();

//! The compact JSON text of a snapshot (names in byte order); never fails.
std::string snapshot_text(const RowSnapshot& snapshot);

//! A stored snapshot text read back: an object whose array members are kept;
//! any text that is not such an object gives an empty snapshot.
RowSnapshot parse_snapshot(std::string_view text);

//! The ids of an `affected` text; empty unless it is a JSON array of
//! integers that fit 64 bits.
std::vector<std::int64_t> parse_affected_ids(std::string_view text);

//! The SQL value of a JSON value without the binary rule: null NULL, a
//! boolean 1 or 0, a 64-bit integer INTEGER, any other number REAL, a string
//! TEXT, an array or object TEXT holding its compact JSON.
SqlValue json_to_sql_value(const nlohmann::json& value);

//! The values of `row` for `columns`, in order (a missing member is NULL).
//! A string of the binary form ("__blob_hex__" + an even number of hex
//! digits) becomes a BLOB only for the columns flagged in `blob_columns`
//! (same length as `columns`, or empty for none): a text that merely starts
//! with the marker stays text.
std::vector<SqlValue> json_row_to_sql_values(const std::vector<std::string>& columns, const nlohmann::json& row,
                                             const std::vector<bool>& blob_columns = {});

//! Writes `target` over `other`: rows only in `other` are deleted, rows of
//! `target` are inserted or overwritten in place. Only tables of the
//! restore order are touched, and only columns the table has: an unknown
//! column fails. A row insert that does not change exactly one row fails
//! with "Query changed N rows". The first failure ends it; the caller's
//! transaction undoes what it did.
[[nodiscard]] std::expected<void, StoreError> apply_snapshot(TreeDocument& doc, const RowSnapshot& target,
                                                             const RowSnapshot& other);

//! For each table of `snapshot`, the rows now in the tree whose key (name
//! for setting, else id) occurs among that table's rows; a failing read is
//! returned.
[[nodiscard]] std::expected<RowSnapshot, StoreError> reread_snapshot(TreeDocument& doc, const RowSnapshot& snapshot);

//! Records one applied step as the caller's last write: discards the undone
//! steps, inserts the step, prunes to the step limit. The first SQLite error
//! is returned; the caller's savepoint undoes the rest.
[[nodiscard]] std::expected<void, StoreError> record_operation(TreeDocument& doc, std::string_view kind,
                                                               std::string_view label,
                                                               std::span<const std::int64_t> affected,
                                                               const RowSnapshot& before, const RowSnapshot& after);

//! Undoes the newest applied step in a transaction of its own; nothing when
//! there is none. On failure the tree and the step are unchanged and the
//! error is returned.
[[nodiscard]] std::expected<std::optional<OpInfo>, StoreError> undo_step(TreeDocument& doc);

//! Redoes the oldest undone step, as undo_step does.
[[nodiscard]] std::expected<std::optional<OpInfo>, StoreError> redo_step(TreeDocument& doc);

//! (steps that can be undone, steps that can be redone), or the first error.
[[nodiscard]] std::expected<std::pair<std::int64_t, std::int64_t>, StoreError> history_step_counts(TreeDocument& doc);

}  // namespace qvl::store
