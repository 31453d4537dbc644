// The rank function `bm25_sized`. It repeats the full-text engine's bm25
// step for step, in the same order of floating-point operations, so that
// both give the same score, and only the token count of the row comes from
// another place: the size record in the argument rather than a lookup of
// its own. The per-query part (average row length and each phrase's
// inverse document frequency) is worked out at the first row, as bm25 does,
// and kept with the query.
#include "db/fts_rank.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace qvl::store {

namespace {

// The constants of the engine's bm25.
constexpr double bm25_k1 = 1.2;
constexpr double bm25_b = 0.75;

struct Bm25QueryTotals {
  double average_tokens = 0;
  std::vector<double> inverse_frequency;  //!< per phrase
  std::vector<double> frequency;          //!< per phrase, of the current row
};

int count_phrase_row(const Fts5ExtensionApi*, Fts5Context*, void* rows) {
  ++*static_cast<std::int64_t*>(rows);
  return SQLITE_OK;
}

// The engine's per-query figures: rows and tokens of the whole index, and
// for each phrase the number of rows it matches on its own. A phrase that
// matches more than half the rows would get a negative weight; the engine
// gives it a tiny positive one instead, and so does this.
int bm25_query_totals(const Fts5ExtensionApi* api, Fts5Context* fts, Bm25QueryTotals& totals) {
  const int phrases = api->xPhraseCount(fts);
  sqlite3_int64 rows = 0;
  sqlite3_int64 tokens = 0;
  if (int rc = api->xRowCount(fts, &rows); rc != SQLITE_OK) return rc;
  if (int rc = api->xColumnTotalSize(fts, -1, &tokens); rc != SQLITE_OK) return rc;
  totals.average_tokens = static_cast<double>(tokens) / static_cast<double>(rows);
  totals.inverse_frequency.assign(static_cast<std::size_t>(phrases), 0.0);
  totals.frequency.assign(static_cast<std::size_t>(phrases), 0.0);
  for (int i = 0; i < phrases; ++i) {
    std::int64_t hits = 0;
    if (int rc = api->xQueryPhrase(fts, i, &hits, count_phrase_row); rc != SQLITE_OK) return rc;
    double idf = std::log((static_cast<double>(rows - hits) + 0.5) / (static_cast<double>(hits) + 0.5));
    if (idf <= 0.0) idf = 1e-6;
    totals.inverse_frequency[static_cast<std::size_t>(i)] = idf;
  }
  return SQLITE_OK;
}

// The row's token count from its size record: one SQLite varint per column
// of the index, every column being indexed. A record shorter than that is
// a damaged index, as the engine reports it.
int size_record_tokens(sqlite3_value* record, int columns, sqlite3_int64& tokens) {
  const auto* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(record));
  const int size = sqlite3_value_bytes(record);
  int at = 0;
  tokens = 0;
  for (int column = 0; column < columns; ++column) {
    std::uint64_t value = 0;
    for (int length = 1;; ++length) {
      if (at >= size) return SQLITE_CORRUPT_VTAB;
      const unsigned char byte = bytes[at++];
      // The ninth byte of a varint carries eight bits.
      if (length == 9) {
        value = (value << 8) | byte;
        break;
      }
      value = (value << 7) | (byte & 0x7F);
      if ((byte & 0x80) == 0) break;
    }
    tokens += static_cast<int>(value);
  }
  return SQLITE_OK;
}

void bm25_sized(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* result, int arguments,
                sqlite3_value** values) {
  if (arguments != 1) {
    sqlite3_result_error(result, "bm25_sized takes the row's size record", -1);
    return;
  }
  auto* totals = static_cast<Bm25QueryTotals*>(api->xGetAuxdata(fts, 0));
  if (totals == nullptr) {
    auto fresh = std::make_unique<Bm25QueryTotals>();
    if (int rc = bm25_query_totals(api, fts, *fresh); rc != SQLITE_OK) {
      sqlite3_result_error_code(result, rc);
      return;
    }
    // The query owns the figures from here on, even when keeping them fails.
    totals = fresh.release();
    if (int rc = api->xSetAuxdata(fts, totals, [](void* kept) { delete static_cast<Bm25QueryTotals*>(kept); });
        rc != SQLITE_OK) {
      sqlite3_result_error_code(result, rc);
      return;
    }
  }

  std::vector<double>& frequency = totals->frequency;
  std::fill(frequency.begin(), frequency.end(), 0.0);
  int instances = 0;
  if (int rc = api->xInstCount(fts, &instances); rc != SQLITE_OK) {
    sqlite3_result_error_code(result, rc);
    return;
  }
  for (int i = 0; i < instances; ++i) {
    int phrase = 0;
    int column = 0;
    int offset = 0;
    if (int rc = api->xInst(fts, i, &phrase, &column, &offset); rc != SQLITE_OK) {
      sqlite3_result_error_code(result, rc);
      return;
    }
    frequency[static_cast<std::size_t>(phrase)] += 1.0;
  }
  sqlite3_int64 tokens = 0;
  if (int rc = size_record_tokens(values[0], api->xColumnCount(fts), tokens); rc != SQLITE_OK) {
    sqlite3_result_error_code(result, rc);
    return;
  }

  const double row_tokens = static_cast<double>(tokens);
  double score = 0.0;
  for (std::size_t i = 0; i < frequency.size(); ++i) {
    score += totals->inverse_frequency[i] *
             ((frequency[i] * (bm25_k1 + 1.0)) /
              (frequency[i] + (bm25_k1 * (1 - bm25_b + bm25_b * row_tokens / totals->average_tokens))));
  }
  sqlite3_result_double(result, -1.0 * score);
}

}  // namespace

void register_fts_rank(sqlite3* db) {
  fts5_api* api = nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK) return;
  sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
  (void)sqlite3_step(statement);
  sqlite3_finalize(statement);
  if (api == nullptr) return;
  (void)api->xCreateFunction(api, "bm25_sized", nullptr, bm25_sized, nullptr);
}

}  // namespace qvl::store
