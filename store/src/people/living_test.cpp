// The living test: evidence from three whole-table reads (facts of persons,
// couples with their marriage, the family graph), kept in hash maps keyed
// by person id so its cost grows linearly with the tree.
#include "qvl/store/people/living_test.hpp"

#include <cctype>
#include <utility>

#include <fmt/format.h>

#include "qvl/base/expected_try.hpp"
#include "qvl/store/families/family_graph.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

namespace {

// Four digits, or a sign and three digits; nothing else reads as a year.
std::optional<std::int64_t> read_year(std::string_view text) {
  // The text may go on after the year: "1987-05-02" reads as 1987 and "-045" as -45. A text under
  // four characters, or one with another character among those four, gives no year.
  if (text.size() < 4) return std::nullopt;
  std::string_view digits = text.substr(0, 4);
  std::int64_t sign = 1;
  if (digits[0] == '+' || digits[0] == '-') {
    sign = digits[0] == '-' ? -1 : 1;
    digits.remove_prefix(1);
  }
  std::int64_t year = 0;
  for (char c : digits) {
    // The cast matters because isdigit is undefined for a negative char, which a byte of a
    // non-ASCII text can be.
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    year = year * 10 + (c - '0');
  }
  return sign * year;
}

// A key that is before the common era, or on or before the cut-off, leaves
// the person undetermined.
bool too_old(const std::optional<std::string>& key, const std::string& cutoff) {
  // An absent key is no evidence of age. The leading '1' needs its own test, since such a key
  // compares above a cut-off, which living_cutoff starts with '0'.
  if (!key) return false;
  return key->starts_with('1') || *key <= cutoff;
}

struct PersonFactRow {
  std::int64_t person = 0;
  std::string tag;
  std::optional<std::string> sort1, sort2;
  bool has_place = false;
};

// Fills the birth, death and burial evidence of each person who has a fact. The query's order does
// the choosing: within a person the preferred rows come first, then the lower ids, so the first
// row met of a tag is the one that counts.
[[nodiscard]] std::expected<void, StoreError> add_fact_evidence(TreeDocument& doc, EvidenceMap& evidence) {
  QVL_TRY(rows,
          collect_rows<PersonFactRow>(
              doc,
              "SELECT target_id, tag, date_sort1, date_sort2, place_id FROM main.fact "
              "WHERE target_kind='person' ORDER BY target_id, preferred DESC, id",
              {}, [](const Row& row) -> std::expected<PersonFactRow, StoreError> {
                QVL_TRY(person, row.get_i64(0));
                QVL_TRY(tag, row.get_text(1));
                QVL_TRY(sort1, row.get_optional_text(2));
                QVL_TRY(sort2, row.get_optional_text(3));
                QVL_TRY(place, row.get_optional_i64(4));
                return PersonFactRow{person, std::move(tag), std::move(sort1), std::move(sort2), place.has_value()};
              }));
  // The first row of each (person, tag) is the preferred fact, else the
  // lowest id; rows arrive grouped by person.
  std::unordered_set<std::string> seen_tags;
  std::optional<std::int64_t> current;
  for (PersonFactRow& row : rows) {
    // Clearing the tags here relies on the rows being sorted by person. If a person's rows were
    // split up, a later BIRT or DEAT would overwrite the chosen one.
    if (current != row.person) {
      current = row.person;
      seen_tags.clear();
    }
    PersonEvidence& entry = evidence[row.person];
    // One row with one of these tags is enough, with no date or place needed.
    if (row.tag == "BURI" || row.tag == "CREM" || row.tag == "_FUN") entry.buried = true;
    // A later row of the same tag does not fill gaps. When the preferred BIRT has no date keys and
    // a second one has them, the person still counts as having no birth date.
    if (!seen_tags.insert(row.tag).second) continue;
    if (row.tag == "BIRT") {
      entry.birth_lower = std::move(row.sort1);
      entry.birth_upper = std::move(row.sort2);
    } else if (row.tag == "DEAT") {
      // A DEAT row without a place or a date key does not prove a death, so it leaves the person
      // to the later tests of classify_living.
      entry.died = row.has_place || row.sort1 || row.sort2;
    }
  }
  return {};
}

// Either partner may be absent. order1 ranks the couple among those of person1 and order2 among
// those of person2, so one couple can be first for one partner and second for the other.
struct CoupleRow {
  std::optional<std::int64_t> person1, person2;
  std::int64_t order1 = 0, order2 = 0;
  std::optional<std::string> sort1, sort2;
};

struct FirstMarriage {
  std::int64_t order = 0;
  std::optional<std::string> sort1, sort2;
};

// Gives each partner the marriage dates of their first couple. Both subqueries pick their MARR
// fact by the same order, so the two keys belong to one fact. A couple without such a fact still
// takes part with absent keys, and a dated later couple does not stand in for it.
[[nodiscard]] std::expected<void, StoreError> add_marriage_evidence(TreeDocument& doc, EvidenceMap& evidence) {
  QVL_TRY(rows, collect_rows<CoupleRow>(
                    doc,
                    "SELECT r.person1_id, r.person2_id, r.order1, r.order2, "
                    "(SELECT f.date_sort1 FROM main.fact f WHERE f.target_kind='relationship' AND f.target_id=r.id "
                    "AND f.tag='MARR' ORDER BY f.preferred DESC, f.id LIMIT 1), "
                    "(SELECT f.date_sort2 FROM main.fact f WHERE f.target_kind='relationship' AND f.target_id=r.id "
                    "AND f.tag='MARR' ORDER BY f.preferred DESC, f.id LIMIT 1) "
                    "FROM main.relationship r ORDER BY r.id",
                    {}, [](const Row& row) -> std::expected<CoupleRow, StoreError> {
                      QVL_TRY(p1, row.get_optional_i64(0));
                      QVL_TRY(p2, row.get_optional_i64(1));
                      QVL_TRY(o1, row.get_i64(2));
                      QVL_TRY(o2, row.get_i64(3));
                      QVL_TRY(s1, row.get_optional_text(4));
                      QVL_TRY(s2, row.get_optional_text(5));
                      return CoupleRow{p1, p2, o1, o2, std::move(s1), std::move(s2)};
                    }));
  std::unordered_map<std::int64_t, FirstMarriage> first;
  // Rows come by couple id. If a person's couples 5, 7 and 9 have the orders 2, 1 and 1, couple 5
  // is stored, 7 replaces it, and 9 changes nothing because its order is not lower.
  auto consider = [&](std::optional<std::int64_t> partner, std::int64_t order, const CoupleRow& row) {
    if (!partner) return;
    auto it = first.find(*partner);
    // An equal spouse order keeps the earlier couple.
    if (it == first.end())
      first.emplace(*partner, FirstMarriage{order, row.sort1, row.sort2});
    else if (order < it->second.order)
      it->second = FirstMarriage{order, row.sort1, row.sort2};
  };
  for (const CoupleRow& row : rows) {
    consider(row.person1, row.order1, row);
    consider(row.person2, row.order2, row);
  }
  for (auto& [person, marriage] : first) {
    // This may create an entry for a person without facts. Without birth keys, a death or a
    // burial, that entry classifies as Undetermined, just as a missing entry does.
    PersonEvidence& entry = evidence[person];
    entry.marriage_lower = std::move(marriage.sort1);
    entry.marriage_upper = std::move(marriage.sort2);
  }
  return {};
}

}  // namespace

// Builds a key of fixed width, so comparing texts compares dates. For "2025-06-30" and 120 years
// it is "0", then "00001905", then "0630". A today without a readable year counts as 2000, and a
// missing month or day as 01.
std::string living_cutoff(std::string_view today, std::int64_t years) {
  std::int64_t year = read_year(today).value_or(2000);
  std::string_view month = today.size() >= 7 ? today.substr(5, 2) : std::string_view("01");
  std::string_view day = today.size() >= 10 ? today.substr(8, 2) : std::string_view("01");
  return fmt::format("0{:08}{}{}", year - years, month, day);
}

// The order of the tests decides the class. A death settles it first; a birth or marriage at or
// before its cut-off comes next, ahead of the burial, so a buried person with such a date is
// Undetermined. Only a person with a birth key who passes every test is Living.
LivingClass classify_living(const EvidenceMap& evidence, const LivingCutoffs& cutoffs, std::int64_t person_id) {
  auto it = evidence.find(person_id);
  if (it == evidence.end()) return LivingClass::Undetermined;
  const PersonEvidence& e = it->second;
  if (e.died) return LivingClass::NotLiving;
  if (too_old(e.birth_lower, cutoffs.birth) || too_old(e.birth_upper, cutoffs.birth)) return LivingClass::Undetermined;
  if (too_old(e.marriage_lower, cutoffs.marriage) || too_old(e.marriage_upper, cutoffs.marriage))
    return LivingClass::Undetermined;
  if (e.buried) return LivingClass::NotLiving;
  if (!e.birth_lower && !e.birth_upper) return LivingClass::Undetermined;
  return LivingClass::Living;
}

// Relatives are judged by their own evidence alone. An Undetermined relative does not count as
// living, and its own relatives are not consulted; an empty slot is skipped.
bool any_relative_living(const EvidenceMap& evidence, const LivingCutoffs& cutoffs,
                         std::span<const std::optional<std::int64_t>> relatives) {
  for (const std::optional<std::int64_t>& relative : relatives)
    if (relative && classify_living(evidence, cutoffs, *relative) == LivingClass::Living) return true;
  return false;
}

std::expected<std::unordered_set<std::int64_t>, StoreError> compute_living(TreeDocument& doc, std::string_view today) {
  const LivingCutoffs cutoffs{living_cutoff(today, 120), living_cutoff(today, 100)};
  QVL_TRY(graph, load_family_graph(doc));
  QVL_TRY(persons, query_id_column(doc, "SELECT id FROM main.person", {}));
  EvidenceMap evidence;
  QVL_CHECK(add_fact_evidence(doc, evidence));
  QVL_CHECK(add_marriage_evidence(doc, evidence));
  std::unordered_set<std::int64_t> living;
  for (std::int64_t person : persons) {
    switch (classify_living(evidence, cutoffs, person)) {
      case LivingClass::Living: living.insert(person); break;
      case LivingClass::NotLiving: break;
      // The undetermined follow their first spouse or either preferred parent. These are
      // classified from the evidence and not looked up in `living`, so the result does not depend
      // on the order in which persons are visited.
      case LivingClass::Undetermined: {
        const std::optional<std::int64_t> spouse[] = {graph_first_link(graph, person)};
        auto [first_parent, second_parent] = graph_preferred_link(graph, person);
        const std::optional<std::int64_t> parents[] = {first_parent, second_parent};
        if (any_relative_living(evidence, cutoffs, spouse) || any_relative_living(evidence, cutoffs, parents))
          living.insert(person);
        break;
      }
    }
  }
  return living;
}

// Only the surname is carried over from the person's names; the given name becomes "Living", and a
// prefix, suffix or nickname is not copied. The surname comes from the first name marked
// preferred, else from the first listed. With no names at all it stays empty.
core::PersonName living_display_name(const std::vector<core::PersonName>& names) {
  core::PersonName shown = core::new_person_name("Living", "");
  const core::PersonName* preferred = nullptr;
  for (const core::PersonName& name : names)
    if (name.preferred) {
      preferred = &name;
      break;
    }
  if (!preferred && !names.empty()) preferred = &names.front();
  if (preferred) shown.surname = preferred->surname;
  return shown;
}

}  // namespace qvl::store
