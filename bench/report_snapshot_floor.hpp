// The floor of the report snapshot's figures: every row and column the
// snapshot reads, stepped by bare prepared statements, and the answer's
// bytes copied once into a new buffer.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qvl::bench {

// The rows the snapshot reads, with every column it reads, in its order.
inline constexpr const char* floor_statements[] = {
    "SELECT id, display_name, sex, birth_display, death_display, guid, private FROM person "
    "ORDER BY id",
    "SELECT kind, given, surname, prefix, suffix, nickname, preferred, id, person_id FROM "
    "person_name ORDER BY person_id",
    "SELECT id, tag, date_text, place_id, description, status, preferred, private, target_id FROM fact WHERE "
    "target_kind='person' ORDER BY target_id",
    "SELECT id, person1_id, person2_id, rel_type, status, nature, order1, order2, private FROM "
    "relationship ORDER BY id",
    "SELECT id, child_id, relationship_id, father_nature, mother_nature, preferred, child_order, private FROM "
    "child_link",
};

// Steps each statement through all its rows, reading every column as text.
inline void read_floor_rows(sqlite3* db) {
  for (const char* sql : floor_statements) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) std::abort();
    while (sqlite3_step(statement) == SQLITE_ROW)
      for (int column = 0; column < sqlite3_column_count(statement); ++column)
        benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
    sqlite3_finalize(statement);
  }
}

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The floor's time in milliseconds: the bare reads, and the answer's
// bytes copied into a buffer of its size that is new to the process.
inline double floor_ms(sqlite3* db, std::size_t answer_bytes) {
  const auto start = Clock::now();
  read_floor_rows(db);
  std::string copy(answer_bytes, '\0');
  std::memset(copy.data(), 'x', copy.size());
  benchmark::DoNotOptimize(copy.data());
  return ms_since(start);
}

// The figure and its floor, each the mean of the iterations; the floor is
// measured right after each timed call, so both see the same load.
inline void report_figure(benchmark::State& run, double figure_total_ms, double floor_total_ms) {
  const double iterations = static_cast<double>(run.iterations());
  run.counters["figure_ms"] = figure_total_ms / iterations;
  run.counters["floor_ms"] = floor_total_ms / iterations;
  run.counters["over_floor"] = figure_total_ms / floor_total_ms;
}

}  // namespace qvl::bench
