// The row mappers of PersonSummary and RelationshipRow at known column
// places. The public mappers find their columns by name, which costs a
// search of the column names for every value of every row; the whole-tree
// reads, which map hundreds of thousands of rows of one statement whose
// column order they set themselves, map by place instead. Private to the
// store's person reads.
#pragma once

#include <expected>

#include "qvl/store/db/sqlite.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/people/person_summary.hpp"

namespace qvl::store {

//! The places of the summary columns; by default the first five, in the
//! order id, display_name, sex, birth_display, death_display.
struct SummaryColumns {
  int id = 0;
  int display_name = 1;
  int sex = 2;
  int birth = 3;
  int death = 4;
};

//! person_summary_from_row with the columns at the given places.
[[nodiscard]] std::expected<PersonSummary, StoreError> person_summary_at(const Row& row, const SummaryColumns& at);

//! The places of the relationship columns; by default the first nine, in
//! the order id, person1_id, person2_id, rel_type, status, nature, order1,
//! order2, private.
struct RelationshipColumns {
  int id = 0;
  int person1_id = 1;
  int person2_id = 2;
  int rel_type = 3;
  int status = 4;
  int nature = 5;
  int order1 = 6;
  int order2 = 7;
  int is_private = 8;
};

//! relationship_from_row with the columns at the given places.
[[nodiscard]] std::expected<RelationshipRow, StoreError> relationship_at(const Row& row, const RelationshipColumns& at);

}  // namespace qvl::store
