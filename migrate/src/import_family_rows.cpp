// The relationship, fact and child-link rows of the families phase, kept in
// memory and held for group writes when the phase's own rows are the only
// ones it can read.
#include "import_family_rows.hpp"

#include <algorithm>
#include <limits>

#include "import_context.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/history/change_log.hpp"
#include "qvl/store/db/id_block.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::migrate::detail {
namespace {

// Rows are held only for plain families; the others write each at once.
[[nodiscard]] FamilyOutcome after_hold(ImportContext& context) {
  if (context.family_rows.holding) return {};
  return flush_family_rows(context);
}

bool is_held(const FamilyRows& rows, std::int64_t couple) {
  return !rows.held_couples.empty() && couple >= rows.held_couples.front().id;
}

store::CoupleRow& held_couple(FamilyRows& rows, std::int64_t couple) {
  return rows.held_couples[static_cast<std::size_t>(couple - rows.held_couples.front().id)];
}

MadeCouple& made_couple(FamilyRows& rows, std::int64_t couple) {
  return rows.couples[static_cast<std::size_t>(couple - rows.first_couple)];
}

std::size_t person_index(const FamilyRows& rows, std::int64_t person) {
  return static_cast<std::size_t>(person - rows.first_person);
}

std::uint32_t nature_number(FamilyRows& rows, const std::string& nature) {
  auto found = std::find(rows.natures.begin(), rows.natures.end(), nature);
  if (found == rows.natures.end()) found = rows.natures.insert(found, nature);
  return static_cast<std::uint32_t>(found - rows.natures.begin());
}

// Where a couple of partners is listed: under the larger partner id, with
// the other (0: none), so that each couple is found from one person only.
struct CoupleListing {
  std::int64_t larger = 0;
  std::int64_t smaller = 0;
};

CoupleListing couple_listing(std::optional<std::int64_t> first, std::optional<std::int64_t> second) {
  return {std::max(first.value_or(0), second.value_or(0)), std::min(first.value_or(0), second.value_or(0))};
}

// The couple the phase made of the two partners, if any: find_or_create_couple
// finds an existing couple before it makes one.
std::optional<std::int64_t> find_made_couple(const FamilyRows& rows, std::optional<std::int64_t> first,
                                             std::optional<std::int64_t> second) {
  const CoupleListing listing = couple_listing(first, second);
  for (std::int32_t k = rows.couples_of[person_index(rows, listing.larger)]; k >= 0; k = rows.entries[k].next)
    if (rows.entries[k].other == listing.smaller) return rows.entries[k].couple;
  return std::nullopt;
}

// The spouse places of a new couple's partners, each one place after its
// last, and the places raised to them. Both are read before either is
// written, as the store's two reads come before its insert.
std::pair<std::int64_t, std::int64_t> take_spouse_places(FamilyRows& rows, std::optional<std::int64_t> first,
                                                         std::optional<std::int64_t> second) {
  const std::int64_t order1 = first ? rows.spouse_places[person_index(rows, *first)] + 1 : 0;
  const std::int64_t order2 = second ? rows.spouse_places[person_index(rows, *second)] + 1 : 0;
  for (const auto& [partner, order] : {std::pair(first, order1), std::pair(second, order2)})
    if (partner) {
      std::int64_t& place = rows.spouse_places[person_index(rows, *partner)];
      place = std::max(place, order);
    }
  return {order1, order2};
}

// The lowest and highest id of the pass's persons: the phase's lists are
// indexed by person from the lowest.
std::pair<std::int64_t, std::int64_t> pass_person_ids(const ImportContext& context) {
  std::int64_t first_person = std::numeric_limits<std::int64_t>::max();
  std::int64_t last_person = 0;
  for (const auto& [xref, id] : context.persons) {
    first_person = std::min(first_person, id);
    last_person = std::max(last_person, id);
  }
  return {first_person, last_person};
}

// A couple made as find_or_create_couple (or insert_empty_relationship)
// makes it, logged as it logs it.
[[nodiscard]] std::expected<std::int64_t, std::string> new_couple(ImportContext& context,
                                                                  std::optional<std::int64_t> first,
                                                                  std::optional<std::int64_t> second) {
  FamilyRows& rows = context.family_rows;
  const auto [order1, order2] = take_spouse_places(rows, first, second);
  QVL_TRY_AS(id, store::id_in_block("relationship", rows.first_couple, rows.couples.size()), store::format_store_error);
  rows.couples.push_back({first.value_or(0), second.value_or(0), 0, 0});
  if (first || second) {
    const CoupleListing listing = couple_listing(first, second);
    std::int32_t& head = rows.couples_of[person_index(rows, listing.larger)];
    rows.entries.push_back({listing.smaller, id, 0, 0, head});
    head = static_cast<std::int32_t>(rows.entries.size() - 1);
  }
  rows.held_couples.push_back({id, first, second, order1, order2, std::nullopt, ""});
  store::log_change(context.doc, "relationship", id, "create", "");
  QVL_CHECK(after_hold(context));
  return id;
}

// The slot the husband takes in the couple the phase made (1: person1,
// 2: person2), 0 when the two are not its partners.
std::int64_t partner_slot(const MadeCouple& row, std::optional<std::int64_t> husband,
                          std::optional<std::int64_t> wife) {
  if (husband.value_or(0) == row.person1 && wife.value_or(0) == row.person2) return 1;
  if (husband.value_or(0) == row.person2 && wife.value_or(0) == row.person1) return 2;
  return 0;
}

// The child's link to the couple among those the phase made, if any:
// ensure_child_link keeps a link that is there.
const PersonEntry* find_child_link(const FamilyRows& rows, std::int64_t child, std::int64_t couple) {
  for (std::int32_t k = rows.links_of[person_index(rows, child)]; k >= 0; k = rows.entries[k].next)
    if (rows.entries[k].other == couple) return &rows.entries[k];
  return nullptr;
}

// A new link held as add_child_link stores the first nature on both sides,
// and the update after it the second when it differs; the child's first
// link is its preferred one.
[[nodiscard]] FamilyOutcome hold_child_link(FamilyRows& rows, std::int64_t couple, std::int64_t child,
                                            const std::string& first_nature, const std::string& second_nature) {
  QVL_TRY_AS(id, store::id_in_block("child_link", rows.first_link, rows.links_given), store::format_store_error);
  ++rows.links_given;
  std::int32_t& head = rows.links_of[person_index(rows, child)];
  std::string_view trimmed = core::trim_white_space(first_nature);
  std::string stored(trimmed.empty() ? std::string_view("birth") : trimmed);
  std::string mother = second_nature != first_nature ? second_nature : stored;
  const bool preferred = head < 0;
  rows.entries.push_back({couple, 0, nature_number(rows, stored), nature_number(rows, mother), head});
  head = static_cast<std::int32_t>(rows.entries.size() - 1);
  MadeCouple& made = made_couple(rows, couple);
  const std::int64_t place = ++made.last_child;
  auto partner = [](std::int64_t id) { return id ? std::optional(id) : std::nullopt; };
  rows.links.links.push_back({partner(made.person1), partner(made.person2), child, couple});
  rows.held_links.push_back({id, child, couple, std::move(stored), std::move(mother), place, preferred});
  return {};
}

// The couple one FAM record stands for. Within a file each FAM record is its
// own union: a record naming one partner never takes a couple another
// record of the pass reached (the children of two unknown mothers are not
// full siblings), only one that was in the tree before, else a new one.
[[nodiscard]] std::expected<std::int64_t, std::string> reach_couple(ImportContext& context,
                                                                    std::optional<std::int64_t> husband,
                                                                    std::optional<std::int64_t> wife) {
  FamilyRows& rows = context.family_rows;
  if (!rows.in_memory) {
    if (!husband && !wife) {
      QVL_TRY_AS(empty, store::insert_empty_relationship(context.doc), store::format_store_error);
      return empty;
    }
    if (husband && wife) {
      QVL_TRY_AS(couple, store::find_or_create_couple(context.doc, husband, wife), store::format_store_error);
      return couple;
    }
    const std::int64_t partner = husband ? *husband : *wife;
    QVL_TRY_AS(older, store::relationships_of_person(context.doc, partner), store::format_store_error);
    for (const auto& row : older)
      if ((!row.person1_id || !row.person2_id) && !rows.reached.contains(row.id)) return row.id;
    QVL_TRY_AS(made, store::create_couple(context.doc, husband, wife), store::format_store_error);
    return made;
  }
  // Every couple in memory was reached by a record of the pass.
  if (!husband || !wife) return new_couple(context, husband, wife);
  std::optional<std::int64_t> first = husband;
  std::optional<std::int64_t> second = wife;
  if (*second < *first) std::swap(first, second);
  if (auto made = find_made_couple(rows, first, second)) return *made;
  return new_couple(context, first, second);
}

}  // namespace

[[nodiscard]] FamilyOutcome start_family_rows(ImportContext& context) {
  FamilyRows& rows = context.family_rows;
  rows = FamilyRows{};
  QVL_TRY_AS(couple, store::next_relationship_id(context.doc), store::format_store_error);
  QVL_TRY_AS(fact, store::next_fact_id(context.doc), store::format_store_error);
  QVL_TRY_AS(link, store::next_child_link_id(context.doc), store::format_store_error);
  rows.first_couple = couple;
  rows.first_fact = fact;
  rows.first_link = link;
  rows.links.first_id = link;
  const auto [first_person, last_person] = pass_person_ids(context);
  // The pass's persons are new and every couple and link from here is made
  // by the phase; any older row naming them would make the memory wrong.
  QVL_TRY_AS(older,
             store::query_integer(context.doc,
                                  "SELECT (SELECT COUNT(*) FROM relationship WHERE person1_id>=?1 OR person2_id>=?1) + "
                                  "(SELECT COUNT(*) FROM child_link WHERE child_id>=?1 OR relationship_id>=?2)",
                                  {first_person, couple}),
             store::format_store_error);
  rows.in_memory = older == 0;
  if (!rows.in_memory || context.persons.empty()) return {};
  const auto persons = static_cast<std::size_t>(last_person - first_person + 1);
  rows.first_person = first_person;
  rows.spouse_places.assign(persons, 0);
  rows.couples_of.assign(persons, -1);
  rows.links_of.assign(persons, -1);
  return {};
}

[[nodiscard]] FamilyOutcome flush_family_rows(ImportContext& context) {
  FamilyRows& rows = context.family_rows;
  QVL_CHECK_AS(store::insert_couple_rows(context.doc, rows.held_couples), store::format_store_error);
  QVL_CHECK_AS(store::insert_fact_rows(context.doc, rows.held_facts), store::format_store_error);
  QVL_CHECK_AS(store::insert_child_link_rows(context.doc, rows.held_links), store::format_store_error);
  rows.held_couples.clear();
  rows.held_facts.clear();
  rows.held_links.clear();
  return {};
}

[[nodiscard]] std::expected<std::int64_t, std::string> family_couple(ImportContext& context,
                                                                     std::optional<std::int64_t> husband,
                                                                     std::optional<std::int64_t> wife) {
  FamilyRows& rows = context.family_rows;
  QVL_TRY(couple, reach_couple(context, husband, wife));
  rows.reached.insert(couple);
  return couple;
}

[[nodiscard]] std::expected<store::HusbSlotOutcome, std::string> family_husb_slot(ImportContext& context,
                                                                                  std::int64_t couple,
                                                                                  std::optional<std::int64_t> husband,
                                                                                  std::optional<std::int64_t> wife) {
  FamilyRows& rows = context.family_rows;
  if (!rows.in_memory) {
    QVL_TRY_AS(slot, store::set_husb_slot(context.doc, couple, husband, wife), store::format_store_error);
    return slot;
  }
  if (!husband && !wife) return store::HusbSlotOutcome::Skipped;
  MadeCouple& row = made_couple(rows, couple);
  const std::int64_t slot = partner_slot(row, husband, wife);
  if (!slot)
    return std::unexpected(
        store::format_store_error(store::StoreError::message("These partners do not belong to this relationship.")));
  if (row.husb_slot) return row.husb_slot == slot ? store::HusbSlotOutcome::Recorded : store::HusbSlotOutcome::Conflict;
  row.husb_slot = slot;
  if (is_held(rows, couple))
    held_couple(rows, couple).husb_slot = slot;
  else
    QVL_CHECK_AS(store::set_husb_slot(context.doc, couple, husband, wife), store::format_store_error);
  return store::HusbSlotOutcome::Recorded;
}

[[nodiscard]] std::expected<bool, std::string> family_husband_first(ImportContext& context, std::int64_t couple,
                                                                    std::optional<std::int64_t> husband) {
  std::optional<std::int64_t> person1;
  if (context.family_rows.in_memory) {
    if (const std::int64_t partner = made_couple(context.family_rows, couple).person1) person1 = partner;
  } else {
    QVL_TRY_AS(row, store::get_relationship_row(context.doc, couple), store::format_store_error);
    person1 = row.person1_id;
  }
  return (person1 && husband && *person1 == *husband) || (!person1 && !husband);
}

[[nodiscard]] std::expected<std::int64_t, std::string> family_fact(ImportContext& context,
                                                                   const store::FactInput& input) {
  FamilyRows& rows = context.family_rows;
  // A preferred fact takes the mark from the others of its tag, which the
  // store must see written.
  if (!rows.in_memory || input.preferred) {
    QVL_CHECK(flush_family_rows(context));
    QVL_TRY_AS(id, store::insert_fact_and_refresh(context.doc, input), store::format_store_error);
    rows.first_fact = id;
    rows.facts_given = 1;
    return id;
  }
  QVL_TRY_AS(derived, store::derive_fact_columns(context.doc, input), store::format_store_error);
  QVL_TRY_AS(id, store::id_in_block("fact", rows.first_fact, rows.facts_given), store::format_store_error);
  ++rows.facts_given;
  rows.held_facts.push_back({id, input, std::move(derived)});
  store::log_change(context.doc, "fact", id, "create", input.tag);
  QVL_CHECK(after_hold(context));
  return id;
}

[[nodiscard]] FamilyOutcome family_status(ImportContext& context, std::int64_t couple, std::string_view status) {
  FamilyRows& rows = context.family_rows;
  if (rows.in_memory && is_held(rows, couple)) {
    held_couple(rows, couple).status = std::string(status);
    return {};
  }
  QVL_CHECK_AS(store::set_relationship_status(context.doc, couple, status), store::format_store_error);
  return {};
}

[[nodiscard]] std::expected<std::optional<ChildNatures>, std::string> family_child_link(
    ImportContext& context, std::int64_t couple, std::int64_t child, const std::string& first_nature,
    const std::string& second_nature) {
  FamilyRows& rows = context.family_rows;
  if (!rows.in_memory) return ensure_child_link(context.doc, couple, child, first_nature, second_nature);
  if (const PersonEntry* link = find_child_link(rows, child, couple))
    return ChildNatures{rows.natures[link->father], rows.natures[link->mother]};
  QVL_CHECK(hold_child_link(rows, couple, child, first_nature, second_nature));
  store::log_change(context.doc, "child_link", child, "add", std::to_string(couple));
  QVL_CHECK(after_hold(context));
  return std::optional<ChildNatures>();
}

}  // namespace qvl::migrate::detail
