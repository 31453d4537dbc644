// The family-name order of the people list: by the surname the person's
// first name sorts under (its particle cut off, "de Medici" under Medici;
// the display name when it has none), then that name's given name, both
// compared as SQLite's NOCASE compares text, then by id. A person's first
// name is the preferred one, else the one of the lowest id.
//
// No index holds that order, so a page of it sorts every person. SQL would
// find each person's first name through a subquery for each person, which
// costs several times reading every person and every name once; the order
// is therefore read in such passes and sorted here.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

//! The ids of the persons `where` keeps, in family-name order. `where` is
//! empty (every person) or " WHERE ..." on the person table as `q`, with
//! `params` bound to its parameters.
[[nodiscard]] std::expected<std::vector<std::int64_t>, StoreError> family_ordered_ids(TreeDocument& doc,
                                                                                      std::string_view where,
                                                                                      Params params);

}  // namespace qvl::store
