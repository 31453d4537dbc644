// The workspace edit frame: savepoint, scope snapshots, one history step.
#include "qvl/store/history/workspace_edit.hpp"

#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/record_codes.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/db/row_snapshot.hpp"
#include "qvl/store/db/transaction.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

namespace {

constexpr std::string_view workspace_kind = "workspace";

// Compares the enum's numeric codes, so the order of TargetKind matters: a kind whose code is
// above that of Place counts as no record, and target_exists refuses it without a query.
bool is_record_kind(core::TargetKind kind) {
  return static_cast<std::uint8_t>(kind) <= static_cast<std::uint8_t>(core::TargetKind::Place);
}

[[nodiscard]] std::expected<bool, StoreError> row_exists(TreeDocument& doc, std::string_view table, std::int64_t id) {
  // An SQL parameter cannot stand for a table name, so the name is formatted into the text and
  // must be one fixed by the code. Only the id is bound.
  QVL_TRY(statement, doc.cached(fmt::format("SELECT EXISTS(SELECT 1 FROM {} WHERE id=?1)", table)));
  QVL_CHECK(statement->bind(id));
  QVL_TRY(has_row, statement->step());
  // SELECT EXISTS gives one row holding 0 or 1, so a missing record is a false in that row, while
  // no row at all is an error.
  if (!has_row) return std::unexpected(StoreError::no_rows());
  return statement->row().get_bool(0);
}

}  // namespace

std::expected<nlohmann::json, StoreError> snapshot_rows(TreeDocument& doc, std::string_view table,
                                                        std::string_view clause, Params params) {
  QVL_TRY(rows, rows_as_json(doc, table, clause, params));
  nlohmann::json snapshot = nlohmann::json::object();
  snapshot[std::string(table)] = nlohmann::json(std::move(rows));
  return snapshot;
}

void merge_snapshot(nlohmann::json& into, nlohmann::json part) {
  if (!into.is_object()) into = nlohmann::json::object();
  // A table present in both is replaced, not extended, unlike in merge_snapshots. Parts merged
  // this way should therefore cover different tables.
  for (auto& [table, rows] : part.items()) into[table] = std::move(rows);
}

std::expected<void, StoreError> run_workspace_frame(TreeDocument& doc, std::string_view label,
                                                    const WorkspaceScope& scope, const WorkspaceBody& body) {
  QVL_TRY(frame, Transaction::savepoint(doc, "workspace_edit"));
  QVL_TRY(before, scope(doc));
  QVL_CHECK(body(doc));
  // The same scope runs again, so one that captures by reference sees values the body has set,
  // such as the id of a row it inserted.
  QVL_TRY(after, scope(doc));
  // The step is written inside the savepoint, ahead of the commit, so the edit and its history
  // entry stand or fall together. Equal snapshots, as after writing a value already stored, leave
  // no step.
  if (before != after) QVL_CHECK(record_operation(doc, workspace_kind, label, {}, before, after));
  return frame.commit();
}

std::expected<void, StoreError> target_exists(TreeDocument& doc, const LinkTarget& target) {
  if (!is_record_kind(target.kind))
    return std::unexpected(StoreError::message("The selected record no longer exists in this tree"));
  // The kind's text doubles as the table name, which is why kinds that are not records have to be
  // turned away first.
  QVL_TRY(exists, row_exists(doc, core::target_kind_text(target.kind), target.id));
  if (!exists) return std::unexpected(StoreError::message("The selected record no longer exists in this tree"));
  return {};
}

std::expected<void, StoreError> require_record(TreeDocument& doc, std::string_view table, std::int64_t id,
                                               std::string_view label) {
  QVL_TRY(exists, row_exists(doc, table, id));
  if (!exists) return std::unexpected(StoreError::message(fmt::format("{} no longer exists", label)));
  return {};
}

std::expected<nlohmann::json, StoreError> snapshot_gedcom_extra(TreeDocument& doc, std::string_view kind,
                                                                std::int64_t id) {
  // Kind "person" with id 5, for example, selects the setting row named "gedcom-extra:person:5".
  std::string name = fmt::format("gedcom-extra:{}:{}", kind, id);
  return snapshot_rows(doc, "setting", "name=?1", {SqlParam(name)});
}

}  // namespace qvl::store
