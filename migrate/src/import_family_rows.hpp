// The relationship, fact and child-link rows of the families phase. When
// no row older than the pass can name the pass's persons or relationships
// (always so for a new person: ids are never reused and links need rows),
// every couple, spouse place, husband slot, child place and preferred mark
// the phase reads is one the phase itself made, so it is kept in memory and
// the rows are held and written in groups. Otherwise each call goes to the
// store one statement at a time, as always. Private to the import's sources.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "qvl/migrate/parentage_checks.hpp"
#include "qvl/store/child_link_groups.hpp"
#include "qvl/store/couple_groups.hpp"
#include "qvl/store/fact_groups.hpp"
#include "qvl/store/relationship.hpp"

namespace qvl::migrate::detail {

struct ImportContext;

//! What the families phase knows of the rows it made, and those it holds.
struct FamilyRows {
  bool in_memory = false;  //!< the phase's own rows are all there is to read
  bool holding = false;    //!< rows wait for a group; else each is written at once

  //! A couple's partners (0: none) as a key of either order.
  std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> couples;
  std::unordered_map<std::int64_t, store::CoupleRow> made;  //!< every couple made, as it stands
  std::unordered_map<std::int64_t, std::int64_t> spouse_places;  //!< person to last spouse place
  std::map<std::pair<std::int64_t, std::int64_t>, ChildNatures> links;  //!< (couple, child) to stored natures
  std::unordered_map<std::int64_t, std::int64_t> child_places;  //!< couple to its last child place
  std::unordered_set<std::int64_t> preferred_children;          //!< children with a preferred link

  std::vector<store::CoupleRow> held_couples;  //!< in id order
  std::vector<store::FactRow> held_facts;      //!< in id order
  std::vector<store::ChildLinkRow> held_links; //!< in id order
  std::int64_t next_couple = 0, next_fact = 0, next_link = 0;  //!< ids, while rows are held
};

using FamilyOutcome = std::expected<void, std::string>;

//! Decides whether the phase may keep its rows in memory; call before its
//! first family.
FamilyOutcome start_family_rows(ImportContext& context);

//! Writes the held rows: couples, then facts, then child links.
FamilyOutcome flush_family_rows(ImportContext& context);

//! find_or_create_couple of the partners, or a new empty couple when
//! neither is given.
std::expected<std::int64_t, std::string> family_couple(ImportContext& context, std::optional<std::int64_t> husband,
                                                       std::optional<std::int64_t> wife);

//! set_husb_slot of the couple.
std::expected<store::HusbSlotOutcome, std::string> family_husb_slot(ImportContext& context, std::int64_t couple,
                                                                     std::optional<std::int64_t> husband,
                                                                     std::optional<std::int64_t> wife);

//! Whether the husband (or, without one, the empty slot) is the couple's
//! person1.
std::expected<bool, std::string> family_husband_first(ImportContext& context, std::int64_t couple,
                                                      std::optional<std::int64_t> husband);

//! insert_fact_and_refresh of a relationship fact; gives its id.
std::expected<std::int64_t, std::string> family_fact(ImportContext& context, const store::FactInput& input);

//! set_relationship_status of the couple.
FamilyOutcome family_status(ImportContext& context, std::int64_t couple, std::string_view status);

//! ensure_child_link of the child and couple.
std::expected<std::optional<ChildNatures>, std::string> family_child_link(ImportContext& context,
                                                                          std::int64_t couple, std::int64_t child,
                                                                          const std::string& first_nature,
                                                                          const std::string& second_nature);

}  // namespace qvl::migrate::detail
