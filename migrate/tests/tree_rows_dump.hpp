// A tree's rows as one text, for the tests that compare two trees made two
// ways: every table in rowid order, without what the clock and chance put
// in.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/row_snapshot.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::migrate::testing {

//! Whether the text at `at` matches the pattern: '9' a digit, 'x' a
//! hexadecimal digit, any other character itself.
inline bool matches(const std::string& text, std::size_t at, std::string_view pattern) {
  if (at + pattern.size() > text.size()) return false;
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(text[at + k]);
    if (pattern[k] == '9' ? !std::isdigit(c) : pattern[k] == 'x' ? !std::isxdigit(c) : c != pattern[k]) return false;
  }
  return true;
}

//! The text with clock times as "<time>" and UUIDs (with or without dashes)
//! as "<id N>", numbered by first appearance.
inline std::string without_clock_and_random_ids(const std::string& text) {
  constexpr std::string_view clock = "9999-99-99 99:99:99";
  constexpr std::string_view dashed = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
  constexpr std::string_view plain = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
  std::map<std::string, int> numbers;
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    if (matches(text, at, clock)) {
      out += "<time>";
      at += clock.size();
      continue;
    }
    std::size_t length = matches(text, at, dashed) ? dashed.size() : matches(text, at, plain) ? plain.size() : 0;
    if (length == 0) {
      out += text[at++];
      continue;
    }
    std::string id;
    for (std::size_t k = at; k < at + length; ++k)
      if (text[k] != '-') id += static_cast<char>(std::tolower(static_cast<unsigned char>(text[k])));
    auto [slot, fresh] = numbers.emplace(id, static_cast<int>(numbers.size()));
    out += "<id " + std::to_string(slot->second) + ">";
    at += length;
  }
  return out;
}

//! Every table in rowid order with its rowids, without the clock stamps and
//! with the random identifiers numbered by first appearance, the tables
//! whose names begin with `left_out` (when given) left out; the full-text
//! index is checked against its table.
inline std::string tree_rows_dump(store::TreeDocument& doc, std::string_view left_out = {}) {
  auto tables = store::collect_rows<std::string>(doc,
                                                 "SELECT name FROM sqlite_master WHERE type='table' AND sql NOT LIKE "
                                                 "'CREATE VIRTUAL%' AND sql NOT LIKE '%WITHOUT ROWID%' ORDER BY name",
                                                 {}, [](const store::Row& row) { return row.get_text(0); });
  EXPECT_TRUE(tables.has_value());
  std::string out;
  for (const std::string& table : *tables) {
    if (!left_out.empty() && table.starts_with(left_out)) continue;
    auto rows =
        store::collect_rows<std::string>(doc, "SELECT rowid FROM \"" + table + "\" ORDER BY rowid", {},
                                         [](const store::Row& row) -> std::expected<std::string, store::StoreError> {
                                           auto rowid = row.get_i64(0);
                                           if (!rowid) return std::unexpected(rowid.error());
                                           return std::to_string(*rowid);
                                         });
    if (!rows) {
      ADD_FAILURE() << table << ": " << rows.error().text();
      continue;
    }
    out += table + " rowids";
    for (const std::string& rowid : *rows) out += " " + rowid;
    out += "\n";
    auto objects = store::rows_as_json(doc, table, "1 ORDER BY rowid", {});
    if (!objects) {
      ADD_FAILURE() << table << ": " << objects.error().text();
      continue;
    }
    for (store::RowObject& row : *objects) {
      for (const char* stamp : {"created_at", "updated_at", "ts", "applied_at"}) row.erase(stamp);
      out += table + " " + row.dump() + "\n";
    }
  }
  EXPECT_TRUE(doc.execute_batch("INSERT INTO person_fts(person_fts, rank) VALUES('integrity-check', 1)"));
  return without_clock_and_random_ids(out);
}

}  // namespace qvl::migrate::testing
