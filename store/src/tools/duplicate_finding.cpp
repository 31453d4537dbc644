// The duplicate finder reads the keyed persons once in the order of the
// (soundex, given_initial) index and pairs only rows of one group, so its
// work is bounded by the group cap, not by the square of the tree. The
// candidate list reads each table once and files the rows by person id.
#include "qvl/store/tools/duplicate_finding.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store::tools {

namespace {

// Rows of one group beyond this many are not paired.
constexpr std::size_t max_group_rows = 100;

// A person with the two keys that form its group, soundex and given_initial, and the years that
// duplicate_pair compares.
struct KeyedPerson {
  PersonSummary summary;
  std::string soundex;
  std::string given_initial;
  std::optional<std::int64_t> birth_year;
  std::optional<std::int64_t> death_year;
};

// Depends on the column order of the query in duplicate_candidates: the summary columns come
// first, the group keys are 5 and 6, the years 7 and 8. A change to that SELECT must be matched
// here.
[[nodiscard]] std::expected<KeyedPerson, StoreError> keyed_person_from_row(const Row& row) {
  QVL_TRY(summary, person_summary_from_row(row));
  QVL_TRY(soundex, row.get_text(5));
  QVL_TRY(initial, row.get_text(6));
  QVL_TRY(year, row.get_optional_i64(7));
  QVL_TRY(death, row.get_optional_i64(8));
  return KeyedPerson{std::move(summary), std::move(soundex), std::move(initial), year, death};
}

// The distance between two years regardless of order, so 1850 and 1848 give 2 either way round. If
// either year is unknown there is no distance, and the test built on it does not apply.
std::optional<std::int64_t> year_gap(const std::optional<std::int64_t>& a, const std::optional<std::int64_t>& b) {
  if (!a || !b) return std::nullopt;
  return *a > *b ? *a - *b : *b - *a;
}

// Pairs of one individual's records and no one else's: never a parent and
// child or the two partners of a couple, never two whose births or deaths
// lie two years or more apart, never one who died before the other was born.
// Two equal birth texts without a year ("(Christmas 1825)") are the same
// birth.
std::optional<DuplicatePair> duplicate_pair(const KeyedPerson& a, const KeyedPerson& b,
                                            const std::set<std::pair<std::int64_t, std::int64_t>>& related) {
  // The set holds each pair with the lower id first, so a must have the lower id. This holds
  // because the query orders a group by id and pair_group takes a from before b; another order
  // would let relatives through.
  if (related.contains({a.summary.id, b.summary.id})) return std::nullopt;
  const auto births = year_gap(a.birth_year, b.birth_year);
  const auto deaths = year_gap(a.death_year, b.death_year);
  // A gap of one year is still accepted: births in 1850 and 1851 remain a pair, 1850 and 1852 do
  // not.
  if ((births && *births >= 2) || (deaths && *deaths >= 2)) return std::nullopt;
  // Checked in both directions. Someone born in 1870 is not paired with someone who died in 1869,
  // but a death in 1870 itself does not rule the pair out.
  if ((a.birth_year && b.death_year && *b.death_year < *a.birth_year) ||
      (b.birth_year && a.death_year && *a.death_year < *b.birth_year))
    return std::nullopt;
  // Three states: true for the same birth, false for births one year apart, and empty when it
  // cannot be told, as when just one of the two has a year. The birth texts count only if neither
  // person has a year.
  std::optional<bool> same;
  if (births)
    same = *births == 0;
  else if (!a.birth_year && !b.birth_year && a.summary.birth && !a.summary.birth->empty() &&
           a.summary.birth == b.summary.birth)
    same = true;
  // The summaries are copied, not moved, because the same person can be part of further pairs in
  // its group.
  return DuplicatePair{a.summary, b.summary, same};
}

// Appends the pairs of one group until `out` holds `limit` pairs.
void pair_group(const std::vector<KeyedPerson>& group, std::size_t limit,
                const std::set<std::pair<std::int64_t, std::int64_t>>& related, std::vector<DuplicatePair>& out) {
  // With the cap of 100 rows one group costs at most 100 * 99 / 2 = 4950 comparisons.
  const std::size_t kept = std::min(group.size(), max_group_rows);
  for (std::size_t i = 0; i < kept; ++i) {
    for (std::size_t j = i + 1; j < kept; ++j) {
      // out is shared by all groups, so the limit counts the pairs of earlier groups too. Testing
      // before each comparison keeps out from growing past it.
      if (out.size() >= limit) return;
      if (auto pair = duplicate_pair(group[i], group[j], related)) out.push_back(std::move(*pair));
    }
  }
}

// The persons that are a parent and child or partners of one couple, each
// pair with the lower id first.
[[nodiscard]] std::expected<std::set<std::pair<std::int64_t, std::int64_t>>, StoreError> related_persons(
    TreeDocument& doc) {
  struct Link {
    std::int64_t a = 0;
    std::int64_t b = 0;
  };
  // The inner query lists child with first parent, child with second parent, and partner with
  // partner, leaving out empty sides. The two-argument MIN and MAX then put the lower id first:
  // child 9 of parent 4 becomes (4, 9).
  QVL_TRY(links, collect_rows<Link>(doc,
                                    "SELECT MIN(x, y), MAX(x, y) FROM (SELECT cl.child_id AS x, r.person1_id AS y "
                                    "FROM child_link cl JOIN relationship r ON r.id=cl.relationship_id "
                                    "WHERE r.person1_id IS NOT NULL UNION SELECT cl.child_id, r.person2_id FROM "
                                    "child_link cl JOIN relationship r ON r.id=cl.relationship_id WHERE "
                                    "r.person2_id IS NOT NULL UNION SELECT person1_id, person2_id FROM relationship "
                                    "WHERE person1_id IS NOT NULL AND person2_id IS NOT NULL)",
                                    {}, [](const Row& row) -> std::expected<Link, StoreError> {
                                      QVL_TRY(a, row.get_i64(0));
                                      QVL_TRY(b, row.get_i64(1));
                                      return Link{a, b};
                                    }));
  std::set<std::pair<std::int64_t, std::int64_t>> related;
  // UNION compares the rows before the ids are swapped, so one pair can still arrive twice, once
  // from each direction; the set merges them.
  for (const Link& link : links) related.insert({link.a, link.b});
  return related;
}

// Trimming serves the test alone; a text that is kept goes in as stored, with its outer white
// space.
void append_if_not_blank(std::vector<std::string>& list, const std::optional<std::string>& text) {
  if (text && !core::trim_white_space(*text).empty()) list.push_back(*text);
}

struct NameRow {
  std::int64_t person_id;
  std::string full_name;
  std::optional<std::string> nickname;
};

// One fact and the persons it concerns. Slot 0 is the person of a person fact; slots 1 and 2 are
// the partners of a relationship fact. Slots that do not apply stay empty.
struct FactRow {
  std::optional<std::int64_t> persons[3];
  std::optional<std::string> date;
  std::optional<std::string> place;
  std::optional<std::string> description;
};

}  // namespace

std::expected<std::vector<DuplicatePair>, StoreError> duplicate_candidates(TreeDocument& doc, std::int64_t limit) {
  // A limit of zero or less is raised to 1. This also keeps a negative number from turning into a
  // huge unsigned one.
  const std::size_t wanted = static_cast<std::size_t>(std::max<std::int64_t>(limit, 1));
  QVL_TRY(related, related_persons(doc));
  // Ordering by both keys makes each group one unbroken run of rows, so a single group is held in
  // memory at a time. The id as last key gives duplicate_pair the lower id first. Persons without
  // a soundex are left out, or they would form one large group of strangers.
  QVL_TRY(statement, prepare_statement(doc,
                                       "SELECT id, display_name, sex, birth_display, death_display,\n"
                                       "       soundex, given_initial, birth_year, death_year\n"
                                       "  FROM person WHERE soundex != ''\n"
                                       "  ORDER BY soundex, given_initial, id"));
  std::vector<DuplicatePair> pairs;
  std::vector<KeyedPerson> group;
  while (pairs.size() < wanted) {
    auto more = statement.step();
    // A failed step ends the loop just as the last row does; the group read so far is still paired
    // below and the pairs found are returned.
    if (!more || !*more) break;
    const Row row = statement.row();
    // Rows past a full group's cap are never paired: only their keys are
    // read, to see where the group ends.
    if (group.size() >= max_group_rows) {
      auto soundex = row.get_text(5);
      auto initial = row.get_text(6);
      // A row of the same group is passed over. A row with other keys goes on to the full read
      // below, where it closes this group and starts the next.
      if (soundex && initial && *soundex == group.front().soundex && *initial == group.front().given_initial) continue;
    }
    auto person = keyed_person_from_row(row);
    // A row that cannot be read is left out and the search goes on with the next one.
    if (!person) continue;
    // The first row with other keys shows that the group is complete: it is paired and cleared
    // before this person opens the new one.
    if (!group.empty() &&
        (group.front().soundex != person->soundex || group.front().given_initial != person->given_initial)) {
      pair_group(group, wanted, related, pairs);
      group.clear();
    }
    if (group.size() < max_group_rows) group.push_back(std::move(*person));
  }
  // No row follows the last group to close it, so it is paired here. If the loop stopped because
  // enough pairs were found, this call adds nothing, since pair_group tests the limit first.
  pair_group(group, wanted, related, pairs);
  return pairs;
}

// Lists the persons of the tree in id order and attaches to each either its names or the dates and
// texts of the facts with the given tag. Persons with nothing to attach stay in the list with
// empty lists.
std::expected<std::vector<IndividualCandidate>, StoreError> individual_candidate_rows(TreeDocument& doc,
                                                                                      std::string_view property) {
  // The word is accepted in any ASCII case, so "NAME" also selects the names and not facts with
  // that tag.
  const bool by_name = property.size() == 4 && core::ascii_to_lower(property) == "name";
  if (!by_name) {
    // The finder offers "name" and the fact types of the tree; a tag no
    // fact type and no fact has names nothing the finder could show.
    QVL_TRY(known, query_integer(doc,
                                 "SELECT EXISTS(SELECT 1 FROM fact_type WHERE tag=?1) OR "
                                 "EXISTS(SELECT 1 FROM fact WHERE tag=?1)",
                                 {property}));
    if (known == 0)
      return std::unexpected(StoreError::message("Property must be \"name\" or the tag of a fact type of this tree."));
  }
  QVL_TRY(candidates, collect_rows<IndividualCandidate>(
                          doc, "SELECT id, display_name, birth_display, death_display FROM person", {},
                          [](const Row& row) -> std::expected<IndividualCandidate, StoreError> {
                            IndividualCandidate candidate;
                            QVL_TRY(id, row.get_i64(0));
                            QVL_TRY(name, row.get_optional_text(1));
                            QVL_TRY(birth, row.get_optional_text(2));
                            QVL_TRY(death, row.get_optional_text(3));
                            candidate.id = id;
                            candidate.display_name = name.value_or("");
                            candidate.birth = std::move(birth);
                            candidate.death = std::move(death);
                            return candidate;
                          },
                          StatementSource::Plain));
  // Must come before the index is built, because the index stores positions in this vector.
  std::sort(candidates.begin(), candidates.end(),
            [](const IndividualCandidate& x, const IndividualCandidate& y) { return x.id < y.id; });
  std::unordered_map<std::int64_t, std::size_t> index;
  index.reserve(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) index.emplace(candidates[i].id, i);
  // The pointer goes into candidates, which must therefore not grow or be reordered while the rows
  // are filed. An id with no person gives null, and the callers skip that row.
  auto candidate_of = [&](std::int64_t id) -> IndividualCandidate* {
    auto found = index.find(id);
    return found == index.end() ? nullptr : &candidates[found->second];
  };

  if (by_name) {
    // Joining NULL to a space gives NULL in SQL, so a missing prefix or suffix drops its space as
    // well. Preferred names come first, which puts them at the head of each candidate's list.
    QVL_TRY(names, collect_rows<NameRow>(
                       doc,
                       "SELECT person_id, TRIM(COALESCE(prefix||' ','')||COALESCE(given,'')||' '||"
                       "COALESCE(surname,'')||COALESCE(' '||suffix,'')),\n"
                       "       nickname\n"
                       "  FROM person_name ORDER BY preferred DESC, id",
                       {},
                       [](const Row& row) -> std::expected<NameRow, StoreError> {
                         QVL_TRY(person, row.get_i64(0));
                         QVL_TRY(full, row.get_text(1));
                         QVL_TRY(nickname, row.get_optional_text(2));
                         return NameRow{person, std::move(full), std::move(nickname)};
                       },
                       StatementSource::Plain));
    for (const NameRow& name : names) {
      IndividualCandidate* candidate = candidate_of(name.person_id);
      if (candidate == nullptr) continue;
      // Gaps inside the name remain after the SQL TRIM: prefix "Dr", no given name and surname
      // "Lee" give "Dr  Lee" with two spaces, which becomes "Dr Lee".
      std::string full = core::collapse_white_space(name.full_name);
      if (!full.empty()) candidate->names.push_back(std::move(full));
      // The nickname becomes an entry of its own, right after the full name of the same row.
      if (name.nickname) {
        std::string_view nickname = core::trim_white_space(*name.nickname);
        if (!nickname.empty()) candidate->names.emplace_back(nickname);
      }
    }
    return candidates;
  }

  // The CASE has no ELSE, so a fact not on a person leaves the first column NULL, and the join on
  // relationship matches relationship facts only. A row thus fills slot 0 or slots 1 and 2, not
  // both kinds.
  QVL_TRY(facts, collect_rows<FactRow>(
                     doc,
                     "SELECT CASE WHEN f.target_kind='person' THEN f.target_id END, r.person1_id, r.person2_id,\n"
                     "       f.date_text, COALESCE(pl.name, pl.display_name), f.description\n"
                     "  FROM fact f\n"
                     "  LEFT JOIN place pl ON pl.id=f.place_id\n"
                     "  LEFT JOIN relationship r ON f.target_kind='relationship' AND r.id=f.target_id\n"
                     "  WHERE f.tag=?1 ORDER BY f.id",
                     {property},
                     [](const Row& row) -> std::expected<FactRow, StoreError> {
                       FactRow fact;
                       for (int i = 0; i < 3; ++i) {
                         QVL_TRY(person, row.get_optional_i64(i));
                         fact.persons[i] = person;
                       }
                       QVL_TRY(date, row.get_optional_text(3));
                       QVL_TRY(place, row.get_optional_text(4));
                       QVL_TRY(description, row.get_optional_text(5));
                       fact.date = std::move(date);
                       fact.place = std::move(place);
                       fact.description = std::move(description);
                       return fact;
                     },
                     StatementSource::Plain));
  for (const FactRow& fact : facts) {
    // A fact on the relationship of persons 4 and 9 is filed under both of them.
    for (const auto& person : fact.persons) {
      if (!person) continue;
      IndividualCandidate* candidate = candidate_of(*person);
      if (candidate == nullptr) continue;
      // Blank values are left out, so the entries of dates and texts do not line up by position.
      // Place and description share the one list, place first.
      append_if_not_blank(candidate->dates, fact.date);
      append_if_not_blank(candidate->texts, fact.place);
      append_if_not_blank(candidate->texts, fact.description);
    }
  }
  return candidates;
}

void write_json(json::Writer& writer, const DuplicatePair& pair) {
  writer.begin_object();
  writer.member("a", pair.a);
  writer.member("b", pair.b);
  writer.member("same_birth_year", pair.same_birth_year);
  writer.end_object();
}

// After a name search only names can hold entries; after a fact search only dates and texts can.
void write_json(json::Writer& writer, const IndividualCandidate& candidate) {
  writer.begin_object();
  writer.member("id", candidate.id);
  writer.member("display_name", candidate.display_name);
  writer.member("birth", candidate.birth);
  writer.member("death", candidate.death);
  writer.member("names", candidate.names);
  writer.member("dates", candidate.dates);
  writer.member("texts", candidate.texts);
  writer.end_object();
}

}  // namespace qvl::store::tools
