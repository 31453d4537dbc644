// The person half of the global search: the user's free text becomes a
// full-text query over the person index (display name, birth and death
// texts), every word a prefix that must match; when no word is left, or the
// tree is privatized (the index would reveal the masked texts), the plain
// name list answers instead. Reads only.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/store/people/person_summary.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::tools {

//! The characters of one word that the search keeps: letters and digits of
//! any script and the ASCII apostrophe; everything else is dropped without
//! splitting the word ("Smith-Jones" gives "SmithJones"). Never fails.
std::string fts_search_terms(std::string_view word);

//! The full-text query of a search text: each word between white space,
//! filtered by fts_search_terms, as a quoted prefix phrase ("anna"*), joined
//! by single spaces; empty words are dropped. Never fails.
std::string person_fts_query(std::string_view text);

//! At most `limit` persons matching the text, best match first, ties by
//! ascending id. The index is never the cause of a failure: when its query
//! cannot be prepared the name list (display names containing the trimmed
//! text) answers, and a failing step ends the list early. Only the name
//! list's own SQLite errors are returned.
[[nodiscard]] std::expected<std::vector<PersonSummary>, StoreError> search_person_rows(TreeDocument& doc,
                                                                                       std::string_view text,
                                                                                       std::int64_t limit);

}  // namespace qvl::store::tools
