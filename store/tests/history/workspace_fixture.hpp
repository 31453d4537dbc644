// Test support for the workspace edits: an in-memory tree with the whole
// schema, raw SQL for arranging rows, and short reads of the history so a
// test can check the step an edit recorded and replay it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "qvl/store/history/history.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store::test_support {

class WorkspaceTree : public ::testing::Test {
 protected:
  WorkspaceTree() {
    auto opened = open_connection(":memory:");
    EXPECT_TRUE(opened.has_value()) << (opened ? "" : opened.error().text());
    if (opened) doc_.emplace(std::move(*opened));
  }

  TreeDocument& doc() { return *doc_; }

  //! Runs a script; fails the test on error.
  void exec(const std::string& sql) {
    auto done = doc().execute_batch(sql);
    ASSERT_TRUE(done.has_value()) << done.error().text() << "\n in: " << sql;
  }

  //! The single integer of a parameterless query (-1 on error).
  std::int64_t count(const std::string& sql) {
    auto value = query_count(doc(), sql);
    EXPECT_TRUE(value.has_value()) << (value ? "" : value.error().text()) << " in: " << sql;
    return value ? *value : -1;
  }

  //! The single text of a parameterless query ("<error>" when it fails,
  //! "<null>" for NULL).
  std::string text(const std::string& sql) {
    auto statement = prepare_statement(doc(), sql);
    if (!statement || !statement->step().value_or(false)) return "<error>";
    auto value = statement->row().get_optional_text(0);
    if (!value) return "<error>";
    return value->value_or("<null>");
  }

  //! Steps that can be undone.
  std::int64_t undo_depth() { return count("SELECT COUNT(*) FROM op_history WHERE applied=1"); }

  //! "kind|label" of the newest step, or "<none>".
  std::string last_step() {
    return text("SELECT COALESCE((SELECT kind || '|' || label FROM op_history ORDER BY seq DESC LIMIT 1),'<none>')");
  }

  //! Every row of the given tables as one JSON text: equal texts mean an
  //! identical tree for the purpose of undo and redo checks.
  std::string state(std::initializer_list<const char*> tables) {
    nlohmann::json all = nlohmann::json::object();
    for (const char* table : tables) {
      auto rows = snapshot_rows(doc(), table, "1", {});
      EXPECT_TRUE(rows.has_value());
      if (!rows) continue;
      // Undo may put rows back in another storage order; order does not
      // matter to a restored tree.
      auto& list = (*rows)[table];
      std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.dump() < b.dump(); });
      merge_snapshot(all, std::move(*rows));
    }
    return all.dump();
  }

  //! Undoes the newest step; fails the test when there is none.
  void undo() {
    auto done = undo_step(doc());
    ASSERT_TRUE(done.has_value()) << done.error().text();
    ASSERT_TRUE(done->has_value());
  }
  void redo() {
    auto done = redo_step(doc());
    ASSERT_TRUE(done.has_value()) << done.error().text();
    ASSERT_TRUE(done->has_value());
  }

  std::optional<TreeDocument> doc_;
};

//! The error text of a result ("<no error>" when it succeeded); works for
//! StoreError and plain-text errors alike.
inline std::string error_of(const auto& result) {
  if (result.has_value()) return "<no error>";
  if constexpr (std::is_same_v<std::decay_t<decltype(result.error())>, std::string>)
    return result.error();
  else
    return result.error().text();
}

}  // namespace qvl::store::test_support
