// Test support for the history and edit tests: a whole-tree dump of every
// restorable table (rows in key order, every column), to compare a tree
// before an edit with the tree after the edit's undo.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "people/person_tree_fixture.hpp"
#include "db/tree_document_fixture.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/db/row_snapshot.hpp"

namespace qvl::store::test_support {

//! Every row of every restorable table as one JSON text (one line per
//! row, so a failing comparison shows the rows that differ). The summary
//! timestamp `updated_at` is left out: edits set it to the current second.
inline std::string dump_tree(TreeDocument& doc) {
  nlohmann::json out = nlohmann::json::object();
  for (std::string_view table : restore_order()) {
    // The built-in fact types and source templates are seeded and fixed.
    if (table == "fact_type" || table.starts_with("source_template")) continue;
    std::string order = table == "setting" ? "1 ORDER BY name" : "1 ORDER BY id";
    auto rows = rows_as_json(doc, table, order, {});
    nlohmann::json list = nlohmann::json::array();
    if (rows)
      for (auto& row : *rows) {
        row.erase("updated_at");
        list.push_back(row);
      }
    out[std::string(table)] = list;
  }
  std::string text;
  for (auto& [table, rows] : out.items())
    for (auto& row : rows) text += table + " " + row.dump() + "\n";
  return text;
}

//! The newest history step as "kind|label", or "" with none.
inline std::string newest_step(TreeDocument& doc) {
  auto row = query_optional_text(doc,
                                 "SELECT kind || '|' || label FROM op_history "
                                 "ORDER BY seq DESC LIMIT 1",
                                 {});
  return row && *row ? **row : std::string();
}

//! Undo and redo of the newest step bring back exactly `before` and `after`.
inline void expect_undo_redo(TreeDocument& doc, const std::string& before, const std::string& after) {
  auto undone = undo_step(doc);
  ASSERT_TRUE(undone.has_value()) << undone.error().text();
  ASSERT_TRUE(undone->has_value());
  EXPECT_EQ(dump_tree(doc), before);
  auto redone = redo_step(doc);
  ASSERT_TRUE(redone.has_value()) << redone.error().text();
  ASSERT_TRUE(redone->has_value());
  EXPECT_EQ(dump_tree(doc), after);
}

}  // namespace qvl::store::test_support
