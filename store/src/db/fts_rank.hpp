// The full-text rank function every tree connection carries, `bm25_sized`:
// the full-text engine's own bm25 score of a row, bit for bit, for the row
// whose size record (the `sz` column of the index's docsize table) is
// passed as its argument:
//
//   SELECT f.rowid, bm25_sized(person_fts, d.sz) FROM person_fts f
//       CROSS JOIN person_fts_docsize d ON d.id = f.rowid
//       WHERE person_fts MATCH ?1
//
// The built-in bm25 reads that record itself through a statement of its own
// for every row, which makes ranking many matches cost many times finding
// them; joined in the query, the same record comes through the query's own
// cursor. Every column weighs 1, as in bm25 without weights.
#pragma once

struct sqlite3;

namespace qvl::store {

//! Adds `bm25_sized` to the connection's full-text engine. A connection
//! whose SQLite has no full-text engine gets no function: a query naming it
//! then fails to compile, as any query of a full-text table would there.
void register_fts_rank(sqlite3* db);

}  // namespace qvl::store
