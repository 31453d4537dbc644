// Helpers for the backup tests: temporary folders, small tree files with
// media, a dump of every table for comparing trees, archives written by hand
// with the ZIP writer (to build damaged or foreign backups), and file ages.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "qvl/app/backup/digest.hpp"
#include "qvl/app/backup/manifest.hpp"
#include "qvl/store/db/sqlite.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/zip/zip_writer.hpp"

namespace qvl::app::backup::testing {

namespace fs = std::filesystem;

// A fresh folder, removed with its contents when the object goes away.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "qvl-backup-test-XXXXXX").string();
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void exec(store::TreeDocument& doc, const std::string& sql) {
  auto done = doc.execute_batch(sql);
  ASSERT_TRUE(done) << done.error().text();
}

// A new tree at `path` with two persons and, for each media name, a
// media_item row (the file itself is written by the caller).
inline store::TreeDocument make_tree(const fs::path& path, const std::vector<std::string>& media = {}) {
  auto doc = store::create_tree(path.string(), "Smith family");
  EXPECT_TRUE(doc) << (doc ? "" : doc.error().text());
  int guid = 0;
  for (const auto& name : media) {
    exec(*doc, "INSERT INTO media_item (file_name, guid) VALUES ('" + name + "', 'g" + std::to_string(++guid) + "')");
  }
  return std::move(*doc);
}

// The bytes of a small SQLite database that is no tree: one table, one row.
inline std::string small_database_bytes() {
  TempDir dir;
  const fs::path path = dir / "small.db";
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  return read_file(path);
}

// Every row of every table, in a form that compares two trees: table name
// to the rows' text, ordered.
inline std::map<std::string, std::vector<std::string>> dump_tables(const fs::path& path) {
  std::map<std::string, std::vector<std::string>> dump;
  auto doc = store::TreeDocument::open_raw(path.string(), store::OpenMode::ReadOnly);
  EXPECT_TRUE(doc);
  if (!doc) return dump;
  auto tables = store::prepare_statement(*doc, "SELECT name FROM sqlite_schema WHERE type='table' ORDER BY name");
  std::vector<std::string> names;
  while (*tables->step()) names.push_back(*tables->row().get_text(0));
  for (const auto& table : names) {
    auto all = store::prepare_statement(*doc, "SELECT * FROM \"" + table + "\"");
    auto& out = dump[table];
    while (*all->step()) {
      std::string row;
      for (int c = 0; c < all->column_count(); ++c) {
        const unsigned char* text = sqlite3_column_text(all->raw(), c);
        row += text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string("NULL");
        row += '\x1f';
      }
      out.push_back(row);
    }
    std::sort(out.begin(), out.end());
  }
  return dump;
}

// One entry of a hand-made archive.
struct RawEntry {
  std::string name;
  std::string data;
};

// Writes the entries as a ZIP archive at `path` with the project's writer.
inline void write_archive(const fs::path& path, const std::vector<RawEntry>& entries) {
  auto file = zip::File::create(path);
  ASSERT_TRUE(file);
  auto writer = zip::new_zip_writer(zip::BufferedOutput(std::move(*file)));
  ASSERT_TRUE(writer);
  for (const auto& entry : entries) {
    std::size_t offset = 0;
    auto source = [&](std::span<std::uint8_t> out) -> std::expected<std::size_t, std::error_code> {
      std::size_t n = std::min(out.size(), entry.data.size() - offset);
      std::copy_n(entry.data.data() + offset, n, out.data());
      offset += n;
      return n;
    };
    ASSERT_TRUE(zip::add_zip_entry(*writer, entry.name, true, source, entry.data.size()));
  }
  auto output = zip::finish_zip_archive(std::move(*writer));
  ASSERT_TRUE(output);
  ASSERT_TRUE(output->flush());
}

inline std::string sha256_hex(std::string_view data) {
  Sha256 digest;
  digest.update(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
  return digest.finish_hex();
}

inline ManifestEntry entry_for(const std::string& name, std::string_view data) {
  return {name, sha256_hex(data), data.size()};
}

// A manifest that a valid backup of these entries would carry.
inline Manifest manifest_for(std::vector<ManifestEntry> entries) {
  Manifest m;
  m.format = "quorvel-backup";
  m.version = 1;
  m.created_at = "unix:1700000000";
  m.app_version = "0.5.0";
  m.tree_file = "Smith.qvl";
  m.includes_media = entries.size() > 1;
  m.entries = std::move(entries);
  m.tree_id = "tree-1";
  return m;
}

// Sets a file's modification time to `hours` hours ago.
inline void age_file(const fs::path& path, double hours) {
  const auto when = std::chrono::system_clock::now() - std::chrono::duration<double, std::ratio<3600>>(hours);
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = ns / 1'000'000'000;
  times[0].tv_nsec = times[1].tv_nsec = ns % 1'000'000'000;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// The names in a folder, sorted.
inline std::vector<std::string> folder_names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qvl::app::backup::testing
