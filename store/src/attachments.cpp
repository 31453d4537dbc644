// Snapshot, delete and move of a record's tasks and web links. The target
// clause is written into the statement text: kinds come from the fixed kind
// table and ids are integers, so nothing from outside reaches the SQL text.
#include "qvl/store/attachments.hpp"

#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "expected_try.hpp"
#include "qvl/core/record_codes.hpp"
#include "qvl/store/tree_document.hpp"
#include "qvl/store/workspace_edit.hpp"

namespace qvl::store {

namespace {

// Writes one parenthesised test per target and joins them with OR, so a person 5 and a fact 9 give
// "(target_kind='person' AND target_id=5) OR (target_kind='fact' AND target_id=9)". An empty list
// gives empty text, which cannot stand after WHERE, so both callers deal with that case first.
std::string target_clause(std::span<const LinkTarget> targets) {
  std::string clause;
  for (const LinkTarget& target : targets) {
    if (!clause.empty()) clause += " OR ";
    clause += fmt::format("(target_kind='{}' AND target_id={})", core::target_kind_text(target.kind), target.id);
  }
  return clause;
}

}  // namespace

std::expected<void, StoreError> snapshot_attachments(nlohmann::json& snapshot, TreeDocument& doc,
                                                     std::span<const LinkTarget> targets,
                                                     std::span<const std::string_view> tables) {
  // The constant 0 is a false condition: with no targets every table is still read and matches no
  // row.
  std::string clause = targets.empty() ? std::string("0") : target_clause(targets);
  for (std::string_view table : tables) {
    QVL_TRY(rows, snapshot_rows(doc, table, clause, {}));
    merge_snapshot(snapshot, std::move(rows));
  }
  return {};
}

std::expected<void, StoreError> delete_attachments(TreeDocument& doc, std::span<const LinkTarget> targets,
                                                   std::span<const std::string_view> tables) {
  // Without this return the statement would end in a bare WHERE and fail to parse.
  if (targets.empty()) return {};
  std::string clause = target_clause(targets);
  for (std::string_view table : tables)
    QVL_CHECK(doc.execute_batch(fmt::format("DELETE FROM {} WHERE {}", table, clause)));
  return {};
}

// Works through the tables in the given order and stops at the first error. Tables handled before
// it keep their change unless the caller runs this inside a transaction that it rolls back.
std::expected<void, StoreError> retarget_attachments(TreeDocument& doc, const LinkTarget& from,
                                                     const LinkTarget& to,
                                                     std::span<const std::string_view> tables) {
  for (std::string_view table : tables) {
    std::string sql =
        fmt::format("UPDATE {} SET target_kind=?1, target_id=?2 WHERE target_kind=?3 AND target_id=?4", table);
    // The parameters follow ?1 to ?4: new kind, new id, old kind, old id. Swapping the pairs would
    // move rows the other way.
    const SqlParam params[] = {core::target_kind_text(to.kind), to.id, core::target_kind_text(from.kind), from.id};
    QVL_CHECK(execute_cached(doc, sql, params));
  }
  return {};
}

}  // namespace qvl::store
