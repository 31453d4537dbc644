// What the large-tree benchmarks share: the sizes they run at, a tree seeded
// by one SQL script, and the floor of a file's checks.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace qvl::bench {

//! `counts`, and 1,000,000 after them with QVL_BENCH_MILLION=1.
inline std::vector<std::int64_t> sizes_with_million(std::vector<std::int64_t> counts) {
  if (const char* million = std::getenv("QVL_BENCH_MILLION"); million && std::string(million) == "1")
    counts.push_back(1000000);
  return counts;
}

//! The script that fills a new tree with `persons` persons, each with a name
//! and a dated, placed birth, and a couple with a child for every three
//! persons, in one transaction.
inline std::string seeded_persons_sql(int persons) {
  const std::string n = std::to_string(persons);
  return "BEGIN;"
         "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 500) "
         "INSERT INTO place (id, name) SELECT i, 'Parish ' || i FROM c;"
         "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
         n +
         ") "
         "INSERT INTO person (id, guid, display_name, sex, birth_display, birth_sort, birth_year, soundex, "
         "given_initial) "
         "SELECT i, printf('%08x-0000-4000-8000-%012x', i, i), 'Given' || i || ' Surname' || (i % 2000), "
         "CASE i % 2 WHEN 0 THEN 'M' ELSE 'F' END, '1 JAN ' || (1700 + i % 300), "
         "printf('0%08d0101', 1700 + i % 300), 1700 + i % 300, 'S556', 'g' FROM c;"
         "INSERT INTO person_name (person_id, given, surname, preferred) "
         "SELECT id, 'Given' || id, 'Surname' || (id % 2000), 1 FROM person;"
         "INSERT INTO fact (target_kind, target_id, tag, date_text, date_sort1, date_sort2, place_id, preferred) "
         "SELECT 'person', id, 'BIRT', birth_display, birth_sort, birth_sort, 1 + id % 500, 1 FROM person;"
         "INSERT INTO relationship (id, person1_id, person2_id) SELECT id / 3, id, id + 1 FROM person "
         "WHERE id % 3 = 0 AND id + 2 <= " +
         n +
         ";"
         "INSERT INTO child_link (child_id, relationship_id, preferred) "
         "SELECT id * 3 + 2, id, 1 FROM relationship WHERE id * 3 + 2 <= " +
         n +
         ";"
         "COMMIT;";
}

//! The floor of the file's checks: SQLite's own integrity check and
//! foreign-key check on a plain read-only connection with SQLite's defaults.
inline void run_sqlite_own_checks(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::abort();
  for (const char* sql : {"PRAGMA integrity_check", "PRAGMA foreign_key_check"}) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) std::abort();
    while (sqlite3_step(stmt) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
}

}  // namespace qvl::bench
