// The living test of the privatize mode: which persons of a tree count as
// living. A person is judged by the evidence of its own facts and first
// marriage (a death, a burial, birth and marriage dates against cut-offs of
// 120 and 100 years before today); a person the evidence leaves undetermined
// counts as living only when its first spouse or a parent of its preferred
// parent set is itself judged living. Relatives of relatives are not
// followed.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "qvl/core/person_name.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! What the test knows of one person.
struct PersonEvidence {
  std::optional<std::string> birth_lower;     //!< date_sort1 of the first BIRT fact
  std::optional<std::string> birth_upper;     //!< date_sort2 of the first BIRT fact
  std::optional<std::string> marriage_lower;  //!< date_sort1 of the first couple's marriage
  std::optional<std::string> marriage_upper;  //!< date_sort2 of the first couple's marriage
  bool died = false;                          //!< the first DEAT fact has a place or a sort key
  bool buried = false;                        //!< any BURI, CREM or _FUN fact
};

//! Person id to its evidence; a person without facts or couples has none.
using EvidenceMap = std::unordered_map<std::int64_t, PersonEvidence>;

//! The outcome for one person by its own evidence.
enum class LivingClass : std::uint8_t {
  NotLiving = 0,     //!< died or buried
  Living = 1,        //!< born after the cut-off, no death
  Undetermined = 2,  //!< too old to be sure, or no birth date known
};

//! The two cut-offs, as date sort keys.
struct LivingCutoffs {
  std::string birth;     //!< the day 120 years before today
  std::string marriage;  //!< the day 100 years before today
};

//! The sort key of the day `years` before `today` ("YYYY-MM-DD"): an
//! unreadable year reads 2000, a missing month or day "01".
std::string living_cutoff(std::string_view today, std::int64_t years);

//! The class of one person by its own evidence; Undetermined when it has
//! no entry.
LivingClass classify_living(const EvidenceMap& evidence, const LivingCutoffs& cutoffs, std::int64_t person_id);

//! Whether any present id among `relatives` is itself of class Living.
bool any_relative_living(const EvidenceMap& evidence, const LivingCutoffs& cutoffs,
                         std::span<const std::optional<std::int64_t>> relatives);

//! The ids of the persons judged living on the day `today` ("YYYY-MM-DD"),
//! read from the real tables whatever views stand in front of them. The
//! first SQLite error is returned.
[[nodiscard]] std::expected<std::unordered_set<std::int64_t>, StoreError> compute_living(TreeDocument& doc,
                                                                                         std::string_view today);

//! The name shown for a living person: preferred given name "Living" with
//! the surname of the person's preferred name (else its first name), or no
//! surname when the person has no names.
core::PersonName living_display_name(const std::vector<core::PersonName>& names);

}  // namespace qvl::store
