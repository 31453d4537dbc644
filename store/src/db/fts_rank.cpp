// The rank function `bm25_sized`. It repeats the full-text engine's bm25
// step for step, in the same order of floating-point operations, so that
// both give the same score, and only the way to the row's token count
// differs: the engine runs a statement of its own for each row's size
// record, this one moves one open handle on the size table from row to row
// (about a twentieth of the cost). The per-query part (average row length
// and each phrase's inverse document frequency) is worked out at the first
// row, as bm25 does, and kept with the query, with the handle.
//
// Each connection also keeps the counts it has read, by row id, for as long
// as its rows stay as they were: no other connection has committed since
// and it has changed nothing itself. A search typed letter by letter asks
// for the same rows again and again, each text's matches among the last
// one's, and then finds them kept. Nothing is kept while the connection may
// still take its own changes back (a writable one inside a transaction),
// since SQLite's counts stay where the changes took them after a rollback.
#include "db/fts_rank.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "db/connection_state.hpp"

namespace qvl::store {

namespace {

// The constants of the engine's bm25.
constexpr double bm25_k1 = 1.2;
constexpr double bm25_b = 0.75;

// Counts are kept by row id, 4 bytes each, for ids below four times the
// index's rows (and below 2^24), so that a few rows of very large ids cost
// no more memory than a full table would; larger ids are read each time.
constexpr sqlite3_int64 kept_rows_limit = sqlite3_int64{1} << 24;
constexpr sqlite3_int64 kept_ids_per_row = 4;

// The token counts a connection has read, as it read them in `read_in`:
// the count plus one by row id, 0 for a row not read.
struct KeptTokenCounts {
  std::optional<DataState> read_in;
  std::vector<std::uint32_t> by_row;
};

struct Bm25QueryTotals {
  Bm25QueryTotals() = default;
  Bm25QueryTotals(const Bm25QueryTotals&) = delete;
  Bm25QueryTotals& operator=(const Bm25QueryTotals&) = delete;
  ~Bm25QueryTotals() { sqlite3_blob_close(sizes); }

  double average_tokens = 0;
  std::vector<double> inverse_frequency;  //!< per phrase
  std::vector<double> frequency;          //!< per phrase, of the current row
  sqlite3_blob* sizes = nullptr;          //!< on the size record of the last row read; none before the first
  std::vector<unsigned char> record;      //!< that record's bytes
  KeptTokenCounts* kept = nullptr;        //!< the connection's, when they hold for this query
  sqlite3_int64 kept_below = 0;           //!< the row ids whose counts are kept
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
  totals.kept_below = std::min(kept_rows_limit, rows * kept_ids_per_row + 1024);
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
int size_record_tokens(const unsigned char* bytes, int size, int columns, sqlite3_int64& tokens) {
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

// The connection's kept counts if they can serve this query, forgotten
// first when its rows have changed since they were read.
KeptTokenCounts* kept_counts_for_query(sqlite3* db, KeptTokenCounts& kept) {
  // The counts belong to this one connection, so its number adds nothing;
  // a state that cannot be read keeps nothing.
  const auto now = connection_data_state(db, 0);
  if (!now || !*now) return nullptr;
  if (kept.read_in != **now) {
    std::fill(kept.by_row.begin(), kept.by_row.end(), 0);
    kept.read_in = **now;
  }
  return &kept;
}

// The row's token count: kept, or read through the query's handle on the
// size table, which the first read opens. A row without a size record is
// a damaged index.
int row_tokens(sqlite3* db, const Fts5ExtensionApi* api, Fts5Context* fts, Bm25QueryTotals& totals,
               sqlite3_int64& tokens) {
  const sqlite3_int64 row = api->xRowid(fts);
  const bool keepable = totals.kept != nullptr && row >= 0 && row < totals.kept_below;
  std::vector<std::uint32_t>* by_row = keepable ? &totals.kept->by_row : nullptr;
  const auto at = static_cast<std::size_t>(row);
  if (by_row != nullptr && at < by_row->size() && (*by_row)[at] != 0) {
    tokens = (*by_row)[at] - 1;
    return SQLITE_OK;
  }
  int rc = totals.sizes == nullptr ? sqlite3_blob_open(db, "main", "person_fts_docsize", "sz", row, 0, &totals.sizes)
                                   : sqlite3_blob_reopen(totals.sizes, row);
  if (rc != SQLITE_OK) return rc == SQLITE_ERROR ? SQLITE_CORRUPT_VTAB : rc;
  const int size = sqlite3_blob_bytes(totals.sizes);
  totals.record.resize(static_cast<std::size_t>(size));
  if (rc = sqlite3_blob_read(totals.sizes, totals.record.data(), size, 0); rc != SQLITE_OK) return rc;
  if (rc = size_record_tokens(totals.record.data(), size, api->xColumnCount(fts), tokens); rc != SQLITE_OK) return rc;
  if (by_row != nullptr && tokens < sqlite3_int64{UINT32_MAX}) {
    if (at >= by_row->size())
      by_row->resize(std::min(static_cast<std::size_t>(totals.kept_below), std::max(at + 1, by_row->size() * 2)), 0);
    (*by_row)[at] = static_cast<std::uint32_t>(tokens + 1);
  }
  return SQLITE_OK;
}

void bm25_sized(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* result, int arguments,
                sqlite3_value**) {
  if (arguments != 0) {
    sqlite3_result_error(result, "bm25_sized takes only the index", -1);
    return;
  }
  auto* totals = static_cast<Bm25QueryTotals*>(api->xGetAuxdata(fts, 0));
  if (totals == nullptr) {
    auto fresh = std::make_unique<Bm25QueryTotals>();
    if (int rc = bm25_query_totals(api, fts, *fresh); rc != SQLITE_OK) {
      sqlite3_result_error_code(result, rc);
      return;
    }
    fresh->kept =
        kept_counts_for_query(sqlite3_context_db_handle(result), *static_cast<KeptTokenCounts*>(api->xUserData(fts)));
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
  if (int rc = row_tokens(sqlite3_context_db_handle(result), api, fts, *totals, tokens); rc != SQLITE_OK) {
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
  auto kept = std::make_unique<KeptTokenCounts>();
  if (api->xCreateFunction(api, "bm25_sized", kept.get(), bm25_sized,
                           [](void* counts) { delete static_cast<KeptTokenCounts*>(counts); }) == SQLITE_OK)
    (void)kept.release();
}

}  // namespace qvl::store
