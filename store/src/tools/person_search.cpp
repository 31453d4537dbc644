// Person search. Every word is written as a quoted phrase, and after
// filtering a word holds no double quote, so no user text can reach the
// full-text query syntax. The index result is lenient on purpose: a query
// the index rejects shows fewer persons, never an error. The statement is
// compiled for each search, so that a missing index shows at compile time
// (and the name list answers) rather than as a failing step of a cached one.
//
// A common surname or a single letter matches a large share of the tree,
// and every match must be ranked. The engine's bm25 looks up each match's
// token count through a statement of its own, which costs many times
// finding the match; `bm25_sized` gives the same score from the size
// records read through one handle it moves from row to row. The best
// matches are picked inside the index and only they are joined to their
// persons, so the person rows of the thousands of matches that are not
// shown are never read. The index follows the person table through its
// triggers, so each ranked id has its person.
#include "qvl/store/tools/person_search.hpp"

#include <optional>

#include "qvl/core/unicode.hpp"
#include "qvl/store/people/person_detail.hpp"
#include "qvl/store/people/privatize.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store::tools {

std::string fts_search_terms(std::string_view word) {
  std::string out;
  for (char32_t c : core::to_utf32(word))
    if (c == U'\'' || core::is_alphanumeric(c)) core::append_utf8(out, c);
  return out;
}

std::string person_fts_query(std::string_view text) {
  std::string query;
  for (std::string_view word : core::split_white_space(text)) {
    std::string kept = fts_search_terms(word);
    if (kept.empty()) continue;
    if (!query.empty()) query += ' ';
    query += '"';
    query += kept;
    query += "\"*";
  }
  return query;
}

std::expected<std::vector<PersonSummary>, StoreError> search_person_rows(TreeDocument& doc, std::string_view text,
                                                                         std::int64_t limit) {
  const std::string query = person_fts_query(text);
  if (!query.empty() && !is_privatized(doc)) {
    auto ranked = collect_rows_lenient<PersonSummary>(
        doc,
        "SELECT p.id, p.display_name, p.sex, p.birth_display, p.death_display\n"
        "    FROM (SELECT rowid AS id, bm25_sized(person_fts) AS score FROM person_fts\n"
        "          WHERE person_fts MATCH ?1 ORDER BY score, rowid LIMIT ?2) r\n"
        "    JOIN person p ON p.id = r.id\n"
        "    ORDER BY r.score, p.id",
        {query, limit}, person_summary_from_row, StatementSource::Plain);
    if (ranked) return ranked;
  }
  return list_person_summaries(doc, text, limit, 0, false, std::nullopt);
}

}  // namespace qvl::store::tools
