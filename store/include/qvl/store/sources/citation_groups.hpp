// Creating many citations at once, for the import of a file, where one
// statement per citation, per link and per change-log row would cost far
// more than the rows themselves.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "qvl/store/sources/citation.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! The id the next new citation gets.
[[nodiscard]] std::expected<std::int64_t, StoreError> next_citation_id(TreeDocument& doc);

//! Creates the citations in order, in a few statements for many. The rows
//! are exactly those of insert_citation called for each input in order: the
//! same ids (consecutive from next_citation_id), links and change-log rows.
//! Gives the ids. Opens no transaction; fails with the first SQLite error.
[[nodiscard]] std::expected<std::vector<std::int64_t>, StoreError> insert_citations(
    TreeDocument& doc, std::span<const CitationInput> inputs);

}  // namespace qvl::store
