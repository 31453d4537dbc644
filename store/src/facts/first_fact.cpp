// The representative fact of a record and tag.
#include "qvl/store/facts/first_fact.hpp"

#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

// Picks the one fact that stands for all of a record's facts with a tag, and reads its date text,
// place and sort key. The ORDER BY makes the choice: preferred facts first, then dated ones, then
// the earliest sort key, with the lowest id settling a tie.
std::expected<std::optional<FirstFact>, StoreError> first_fact(TreeDocument& doc, const LinkTarget& owner,
                                                               std::string_view tag) {
  // SQLite sorts NULL first in ascending order, so date_sort1 IS NULL (0 for a dated fact, 1 for
  // an undated one) is needed to put undated facts last.
  return query_first_row<FirstFact>(
      doc,
      "SELECT date_text, place_id, date_sort1 FROM fact WHERE target_kind=?1 AND target_id=?2 AND tag=?3 "
      "ORDER BY preferred DESC, date_sort1 IS NULL, date_sort1, id LIMIT 1",
      {core::target_kind_text(owner.kind), owner.id, tag}, [](const Row& row) -> std::expected<FirstFact, StoreError> {
        QVL_TRY(date, row.get_optional_text(0));
        QVL_TRY(place, row.get_optional_i64(1));
        QVL_TRY(sort, row.get_optional_text(2));
        return FirstFact{std::move(date), place, std::move(sort)};
      });
}

}  // namespace qvl::store
