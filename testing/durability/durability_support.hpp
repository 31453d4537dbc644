// Shared pieces of the durability tests: scratch folders (the backup tests'
// own), generated GEDCOM files of any size, and the whole-tree dump that
// tells whether a tree is exactly as it was (every table, the change log,
// the history and the full-text index included).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "backup_test_support.hpp"
#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"

namespace qvl::durability {

namespace fs = std::filesystem;

//! A fresh folder, removed with its contents when the object goes away.
using app::backup::testing::TempDir;

//! A positive whole number from the environment, else `fallback`.
inline int env_count(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const int value = text != nullptr ? std::atoi(text) : 0;
  return value > 0 ? value : fallback;
}

//! `count` persons named with `prefix`, each with a birth (date, place, a
//! cited source page); every two form a couple with a marriage, and from the
//! second couple on each couple has the first person of the couple before
//! as a child, so families, child links and citations all take part.
inline std::string generated_gedcom(int count, const std::string& prefix) {
  std::string text = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n0 @S1@ SOUR\n1 TITL " + prefix + " register\n";
  for (int i = 1; i <= count; ++i) {
    const std::string id = std::to_string(i);
    text += "0 @I" + id + "@ INDI\n1 NAME " + prefix + id + " /Surname" + std::to_string(i % 997) + "/\n";
    text += "1 SEX " + std::string(i % 2 ? "M" : "F") + "\n";
    text += "1 BIRT\n2 DATE " + std::to_string(1 + i % 28) + " MAR " + std::to_string(1700 + i % 300) +
            "\n2 PLAC Town" + std::to_string(i % 500) + "\n2 SOUR @S1@\n3 PAGE p. " + id + "\n";
  }
  for (int f = 1; f <= count / 2; ++f) {
    text += "0 @F" + std::to_string(f) + "@ FAM\n1 HUSB @I" + std::to_string(2 * f - 1) + "@\n1 WIFE @I" +
            std::to_string(2 * f) + "@\n1 MARR\n2 DATE " + std::to_string(1720 + f % 280) + "\n";
    if (f > 1) text += "1 CHIL @I" + std::to_string(2 * f - 3) + "@\n";
  }
  return text + "0 TRLR\n";
}

//! The document of a generated file.
inline gedcom::GedcomDocument generated_document(int count, const std::string& prefix) {
  auto parsed = gedcom::parse_gedcom_nodes(generated_gedcom(count, prefix));
  EXPECT_TRUE(parsed.has_value());
  return gedcom::read_gedcom_document(std::move(*parsed));
}

//! One table of a dump: its row count and a digest of its sorted rows.
struct TableDump {
  std::size_t rows = 0;
  std::uint64_t digest = 0;
  bool operator==(const TableDump&) const = default;
};

//! What a tree holds, table by table, read through a plain connection
//! (which recovers the write-ahead log as any open does), with the result of
//! SQLite's integrity check under the key "integrity_check".
struct TreeState {
  std::string integrity;                    //!< "ok", or the first report line, or why it did not open
  std::map<std::string, TableDump> tables;  //!< by table name
  bool operator==(const TreeState&) const = default;
};

inline std::uint64_t fnv1a(std::uint64_t hash, std::string_view bytes) {
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ULL;
  return hash;
}

//! Reads the state of the tree file at `path`; a tree that does not open
//! gives the reason as its integrity text and no tables.
inline TreeState read_tree_state(const fs::path& path) {
  TreeState state;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    state.integrity = std::string("cannot open: ") + (db != nullptr ? sqlite3_errmsg(db) : "no memory");
    sqlite3_close(db);
    return state;
  }
  auto rows_of = [&](const std::string& sql, auto&& each) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      state.integrity = std::string("cannot read: ") + sqlite3_errmsg(db);
      return;
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) each(statement);
    if (rc != SQLITE_DONE) state.integrity = std::string("cannot read: ") + sqlite3_errmsg(db);
    sqlite3_finalize(statement);
  };
  rows_of("PRAGMA integrity_check", [&](sqlite3_stmt* s) {
    if (state.integrity.empty()) state.integrity = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  });
  std::vector<std::string> names;
  rows_of("SELECT name FROM sqlite_schema WHERE type='table' ORDER BY name",
          [&](sqlite3_stmt* s) { names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))); });
  for (const std::string& table : names) {
    std::vector<std::string> rows;
    rows_of("SELECT * FROM \"" + table + "\"", [&](sqlite3_stmt* s) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        row += static_cast<char>('0' + sqlite3_column_type(s, c));
        const void* bytes = sqlite3_column_blob(s, c);
        row.append(static_cast<const char*>(bytes != nullptr ? bytes : ""),
                   static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
        row += '\x1f';
      }
      rows.push_back(std::move(row));
    });
    std::sort(rows.begin(), rows.end());
    TableDump& dump = state.tables[table];
    dump.rows = rows.size();
    dump.digest = 14695981039346656037ULL;
    for (const std::string& row : rows) dump.digest = fnv1a(fnv1a(dump.digest, row), "\n");
  }
  sqlite3_close(db);
  return state;
}

//! The tables whose dumps differ, for a readable failure.
inline std::string differing_tables(const TreeState& a, const TreeState& b) {
  std::string out = "integrity " + a.integrity + " / " + b.integrity + ";";
  for (const auto& [name, dump] : a.tables) {
    auto other = b.tables.find(name);
    if (other == b.tables.end())
      out += " " + name + " only before;";
    else if (!(other->second == dump))
      out += " " + name + " " + std::to_string(dump.rows) + "->" + std::to_string(other->second.rows) + ";";
  }
  for (const auto& [name, dump] : b.tables)
    if (!a.tables.contains(name)) out += " " + name + " only after;";
  return out;
}

//! Rows of one table in a state, 0 when the table is not there.
inline std::size_t rows_in(const TreeState& state, const std::string& table) {
  auto found = state.tables.find(table);
  return found == state.tables.end() ? 0 : found->second.rows;
}

}  // namespace qvl::durability
