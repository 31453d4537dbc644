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
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "qvl/migrate/parentage_checks.hpp"
#include "qvl/store/families/child_link_groups.hpp"
#include "qvl/store/families/couple_groups.hpp"
#include "qvl/store/facts/fact_groups.hpp"
#include "qvl/store/families/relationship.hpp"

namespace qvl::migrate::detail {

struct ImportContext;

//! A couple the phase made: its partners (0: none) and recorded slot.
struct MadeCouple {
  std::int64_t person1 = 0;
  std::int64_t person2 = 0;
  std::int64_t husb_slot = 0;   //!< 0: none recorded
  std::int64_t last_child = 0;  //!< the place of its last child
};

//! One entry of a person's list: a couple (with the other partner) or a
//! child link (with the couple and natures), and the next entry.
struct PersonEntry {
  std::int64_t other = 0;    //!< the other partner, or the child's couple
  std::int64_t couple = 0;   //!< the couple, or (for a link) unused
  std::uint32_t father = 0;  //!< a link's natures, as numbers of `natures`
  std::uint32_t mother = 0;
  std::int32_t next = -1;  //!< the person's next entry, -1 for none
};

//! What the families phase knows of the rows it made, and those it holds.
//! The pass's persons have the ids first_person.. (those the persons phase
//! made), its couples first_couple.., so their lists are indexed by id.
struct FamilyRows {
  bool in_memory = false;  //!< the phase's own rows are all there is to read
  bool holding = false;    //!< rows wait for a group; else each is written at once

  std::int64_t first_person = 0;
  std::int64_t first_couple = 0;
  std::vector<MadeCouple> couples;           //!< by id from first_couple
  std::vector<std::int64_t> spouse_places;   //!< by person: last spouse place
  std::vector<std::int32_t> couples_of;      //!< by person: first couple entry as its larger partner
  std::vector<std::int32_t> links_of;        //!< by person: first link entry as the child
  std::vector<PersonEntry> entries;          //!< the lists' entries
  std::vector<std::string> natures;          //!< the natures links were given
  KnownChildLinks links;                     //!< every link the phase made, for the cycle walk
  std::unordered_set<std::int64_t> reached;  //!< the couples the pass's FAM records stand for

  std::vector<store::CoupleRow> held_couples;      //!< in id order
  std::vector<store::FactRow> held_facts;          //!< in id order
  std::vector<store::ChildLinkRow> held_links;     //!< in id order
  std::int64_t first_fact = 0, first_link = 0;     //!< where the ids the phase gives out start
  std::uint64_t facts_given = 0, links_given = 0;  //!< how many of them it gave out
};

using FamilyOutcome = std::expected<void, std::string>;

//! Decides whether the phase may keep its rows in memory; call before its
//! first family.
[[nodiscard]] FamilyOutcome start_family_rows(ImportContext& context);

//! Writes the held rows: couples, then facts, then child links.
[[nodiscard]] FamilyOutcome flush_family_rows(ImportContext& context);

//! The couple of one FAM record: find_or_create_couple of both partners, a
//! new empty couple when neither is given, and for one partner a one-sided
//! couple no other FAM record of the pass stands for, else a new one.
[[nodiscard]] std::expected<std::int64_t, std::string> family_couple(ImportContext& context,
                                                                     std::optional<std::int64_t> husband,
                                                                     std::optional<std::int64_t> wife);

//! set_husb_slot of the couple.
[[nodiscard]] std::expected<store::HusbSlotOutcome, std::string> family_husb_slot(ImportContext& context,
                                                                                  std::int64_t couple,
                                                                                  std::optional<std::int64_t> husband,
                                                                                  std::optional<std::int64_t> wife);

//! Whether the husband (or, without one, the empty slot) is the couple's
//! person1.
[[nodiscard]] std::expected<bool, std::string> family_husband_first(ImportContext& context, std::int64_t couple,
                                                                    std::optional<std::int64_t> husband);

//! insert_fact_and_refresh of a relationship fact; gives its id.
[[nodiscard]] std::expected<std::int64_t, std::string> family_fact(ImportContext& context,
                                                                   const store::FactInput& input);

//! set_relationship_status of the couple.
[[nodiscard]] FamilyOutcome family_status(ImportContext& context, std::int64_t couple, std::string_view status);

//! ensure_child_link of the child and couple.
[[nodiscard]] std::expected<std::optional<ChildNatures>, std::string> family_child_link(
    ImportContext& context, std::int64_t couple, std::int64_t child, const std::string& first_nature,
    const std::string& second_nature);

}  // namespace qvl::migrate::detail
