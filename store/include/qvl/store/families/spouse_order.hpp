// A person's spouses in the person's own order (the per-person place kept in
// each couple row as order1 or order2), with the marriage of each couple,
// and the undoable edit the Set Spouse Order dialog sends its new order to.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class TreeDocument;

//! One spouse of a person.
struct SpouseOrderEntry {
  std::int64_t relationship_id = 0;           //!< the couple
  std::int64_t spouse_id = 0;                 //!< the other partner
  std::string name;                           //!< the partner's name, or "[No Spouse Entered]"
  std::optional<std::string> marriage_date;   //!< date text of the first MARR fact; none when blank
  std::optional<std::string> marriage_place;  //!< that fact's place name, as stored
  std::optional<std::string> marriage_sort;   //!< that fact's date_sort1; none when empty

  bool operator==(const SpouseOrderEntry&) const = default;
};

//! The person's couples with a second partner who exists, in the person's
//! spouse order (then by couple id). The first failing read is returned.
[[nodiscard]] std::expected<std::vector<SpouseOrderEntry>, StoreError> spouse_order_list(TreeDocument& doc,
                                                                                         std::int64_t person_id);

//! Stores the order as the workspace step "Set spouse order": the listed
//! couples take the places 1, 2, 3 ..., the person's couples without a
//! second partner follow. `relationship_ids` must be exactly the current
//! spouse list (each id once), else "The spouse list has changed. Close Set
//! Spouse Order and open it again." and nothing is written. An order that
//! changes nothing records no step. Answers the number of couples whose
//! place for the person changed (0 for the order already stored).
[[nodiscard]] std::expected<std::int64_t, StoreError> set_spouse_order_edit(
    TreeDocument& doc, std::int64_t person_id, const std::vector<std::int64_t>& relationship_ids);

//! Writes {"relationship_id","spouse_id","name","marriage_date",
//! "marriage_place","marriage_sort"}; absent texts as null.
void write_json(json::Writer& writer, const SpouseOrderEntry& entry);

}  // namespace qvl::store
