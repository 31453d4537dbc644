// The one fact of a record that stands for all its facts of one tag where
// only one can be shown (a person's birth in a tooltip, a couple's marriage
// in a spouse list): the preferred one first, then dated before undated, the
// earliest sort key, the lowest id.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! The columns of the chosen fact that lists show.
struct FirstFact {
  std::optional<std::string> date_text;   //!< `date_text` as stored
  std::optional<std::int64_t> place_id;   //!< `place_id`, none when NULL
  std::optional<std::string> date_sort1;  //!< `date_sort1` as stored
};

//! The first fact of `owner` with `tag` in the order above, or nothing when
//! the record has none; SQLite errors are returned.
[[nodiscard]] std::expected<std::optional<FirstFact>, StoreError> first_fact(TreeDocument& doc, const LinkTarget& owner,
                                                                             std::string_view tag);

}  // namespace qvl::store
