// Test support for the tree-document tests: a private temporary folder, raw
// SQLite access for arranging files, and documents built at an older schema
// version (scripts 1..N only), as earlier releases left them.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "qvl/store/schema/migrations.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store::test_support {

//! A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvl-store-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

//! An empty in-memory document with no schema.
inline TreeDocument memory_document() {
  auto doc = TreeDocument::open_raw(":memory:", OpenMode::ReadWriteCreate);
  EXPECT_TRUE(doc.has_value());
  return std::move(*doc);
}

//! The texts of the statements the connection still holds compiled.
inline std::multiset<std::string> live_statements(TreeDocument& doc) {
  std::multiset<std::string> texts;
  for (sqlite3_stmt* s = sqlite3_next_stmt(doc.handle(), nullptr); s != nullptr;
       s = sqlite3_next_stmt(doc.handle(), s)) {
    texts.insert(sqlite3_sql(s));
  }
  return texts;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

//! Runs `sql` on `doc`; fails the test on error.
inline void exec(TreeDocument& doc, const std::string& sql) {
  auto done = doc.execute_batch(sql);
  ASSERT_TRUE(done.has_value()) << done.error().text() << "\n in: " << sql;
}

//! Runs `sql` on a plain SQLite connection to `path` (no tree settings).
inline void exec_file(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  EXPECT_EQ(rc, SQLITE_OK) << (message != nullptr ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

//! Column 0 of the first row of `sql` as text ("NULL" for NULL).
inline std::string scalar(TreeDocument& doc, const std::string& sql) {
  auto stmt = prepare_statement(doc, sql);
  if (!stmt) return "error: " + stmt.error().text();
  auto row = stmt->step();
  if (!row) return "error: " + row.error().text();
  if (!*row) return "no row";
  const unsigned char* text = sqlite3_column_text(stmt->raw(), 0);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
}

//! Every row of `sql`, columns joined by "|", rows by "\n".
inline std::string rows(TreeDocument& doc, const std::string& sql) {
  auto stmt = prepare_statement(doc, sql);
  if (!stmt) return "error: " + stmt.error().text();
  std::string out;
  for (;;) {
    auto row = stmt->step();
    if (!row) return out + "error: " + row.error().text();
    if (!*row) return out;
    if (!out.empty()) out += "\n";
    for (int i = 0; i < stmt->column_count(); ++i) {
      if (i > 0) out += "|";
      const unsigned char* text = sqlite3_column_text(stmt->raw(), i);
      out += text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
    }
  }
}

//! Applies scripts 1..version to a bare connection, as an earlier release
//! would have left the document (seeding and stamping not included).
inline void build_at_version(TreeDocument& doc, std::uint64_t version) {
  exec(doc, "PRAGMA foreign_keys = ON");
  exec(doc,
       "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT NULL, "
       "applied_at TEXT NOT NULL DEFAULT (datetime('now')))");
  for (const Migration& migration : migration_list()) {
    if (migration.version > version) break;
    auto done = apply_migration(doc, migration);
    ASSERT_TRUE(done.has_value()) << "migration " << migration.version << ": " << done.error().text();
  }
}

//! A file at `path` holding a version-N document stamped with `magic`.
inline void make_document_at_version(const std::string& path, std::uint64_t version,
                                     std::int32_t magic = document_magic) {
  auto doc = TreeDocument::open_raw(path, OpenMode::ReadWriteCreate);
  ASSERT_TRUE(doc.has_value());
  build_at_version(*doc, version);
  exec(*doc, "PRAGMA application_id = " + std::to_string(magic) + "; PRAGMA user_version = " + std::to_string(version));
}

}  // namespace qvl::store::test_support
