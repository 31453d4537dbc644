// The full-text rank function every tree connection carries, `bm25_sized`:
// the full-text engine's own bm25 score of a row of the person index, bit
// for bit:
//
//   SELECT rowid, bm25_sized(person_fts) FROM person_fts WHERE person_fts MATCH ?1
//
// The built-in bm25 reads each row's size record through a statement of its
// own, which makes ranking many matches cost many times finding them; this
// one reads the records through one handle on the size table that it moves
// from row to row. Every column weighs 1, as in bm25 without weights.
#pragma once

struct sqlite3;

namespace qvl::store {

//! Adds `bm25_sized` to the connection's full-text engine. A connection
//! whose SQLite has no full-text engine gets no function: a query naming it
//! then fails to compile, as any query of a full-text table would there.
void register_fts_rank(sqlite3* db);

}  // namespace qvl::store
