// Gathering a criterion's values and evaluating it. Each subject is read in
// one pass over the tree (two for places with descriptions), whatever the
// number of candidates; each row is then counted for its candidate.
#include "qvl/store/filters/filter_criteria.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/filters/filter_evaluation.hpp"
#include "qvl/store/filters/filter_value_test.hpp"
#include "qvl/store/families/relation_keys.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/filters/smart_filters.hpp"
#include "qvl/store/db/sqlite.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

namespace {

// The persons of a target, as persons_of_target without the list.
PersonPair target_pair(const TargetPersons& targets, std::string_view kind, std::int64_t id) {
  if (kind == "person") {
    PersonPair one;
    one.add(id);
    return one;
  }
  // Another kind, or an id missing from its map, gives an empty pair, so rows with such a target
  // count for nobody.
  const auto* map = kind == "relationship" ? &targets.relationship_partners
                    : kind == "fact"       ? &targets.fact_owners
                                           : nullptr;
  if (!map) return {};
  auto it = map->find(id);
  return it == map->end() ? PersonPair{} : it->second;
}

// Works only in a statement that joins the place table as `pl`. The plain name is taken when the
// display name is NULL, not when it is an empty text.
constexpr std::string_view place_column = "COALESCE(pl.display_name, pl.name)";

// Runs a statement whose rows are (integer, optional text) and hands each
// row to `each`.
template <class Each>
[[nodiscard]] std::expected<void, StoreError> for_id_values(TreeDocument& doc, std::string_view sql, Each each) {
  // The text is passed as a view into the current row, so `each` has to use or copy it before it
  // returns.
  return for_each_row(
      doc, sql, {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(id, row.get_i64(0));
        QVL_TRY(text, row.get_optional_text_view(1));
        each(id, text);
        return {};
      },
      StatementSource::Plain);
}

// Where a pass sums its values: the candidates (none to list every person)
// and the criterion's test.
struct Summing {
  // Both are borrowed, and GatheredValues keeps the pointers, so what they point to has to outlive
  // the gathering. A null test means that the criterion gave no value test; values are then only
  // noted as there or not.
  const PersonIdSet* candidates;
  const ValueTest* test;
};

// Without candidates the rows are appended just as they come, so the statement must then give each
// person once, in ascending order of id.
[[nodiscard]] std::expected<GatheredValues, StoreError> id_values(TreeDocument& doc, const Summing& into,
                                                                  std::string_view sql) {
  GatheredValues values(into.candidates, into.test);
  QVL_CHECK(
      for_id_values(doc, sql, [&](std::int64_t id, std::optional<std::string_view> text) { values.add(id, text); }));
  return values;
}

// Reads rows of target kind, target id and text. The text counts for each person behind the
// target: a note on a couple counts for both partners, one on a fact for the fact's owners.
[[nodiscard]] std::expected<GatheredValues, StoreError> target_values(TreeDocument& doc, const Summing& into,
                                                                      const TargetPersons& targets,
                                                                      std::string_view sql) {
  GatheredValues values(into.candidates, into.test);
  QVL_CHECK(for_each_row(
      doc, sql, {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(kind, row.get_text_view(0));
        QVL_TRY(id, row.get_i64(1));
        QVL_TRY(text, row.get_optional_text_view(2));
        for (std::int64_t person : target_pair(targets, kind, id)) values.add(person, text);
        return {};
      },
      StatementSource::Plain));
  return values;
}

// The facts' values, each given to the fact's owners: a person fact's
// person, or the partners of the couple any other fact names.
[[nodiscard]] std::expected<void, StoreError> fact_values(TreeDocument& doc, const std::optional<std::string>& tag,
                                                          std::string_view column, bool alternate,
                                                          GatheredValues& values) {
  // The owners come out of the statement: a person fact's person, else the
  // named couple's partners (none without such a couple). The couple's key
  // is NULL for a person fact, so its row is not looked up at all: with the
  // kind test beside the key instead, SQLite seeks the couple first and
  // tests the kind after.
  std::string sql = fmt::format(
      "SELECT CASE WHEN f.target_kind = 'person' THEN f.target_id ELSE r.person1_id END,\n"
      "r.person2_id, {} FROM fact f\n"
      "LEFT JOIN place pl ON pl.id = f.place_id\n"
      "LEFT JOIN relationship r ON r.id = CASE WHEN f.target_kind <> 'person' THEN f.target_id END\n"
      "WHERE 1=1",
      column);
  // Leaves out facts that stand behind a preferred one of the same target and tag. Of two such
  // facts with one preferred, only that one counts; with none preferred, both do.
  if (!alternate)
    sql +=
        " AND (f.preferred = 1 OR NOT EXISTS (SELECT 1 FROM fact g\n"
        "WHERE g.target_kind = f.target_kind AND g.target_id = f.target_id\n"
        "AND g.tag = f.tag AND g.preferred = 1))";
  // The tag is bound as a parameter rather than written into the statement. The placeholder and
  // the bind below hang on the same condition and have to stay together.
  if (tag) sql += " AND f.tag = ?1";
  QVL_TRY(stmt, prepare_statement(doc, sql));
  if (tag) QVL_CHECK(stmt.bind(*tag));
  return for_each_row(stmt, [&](const Row& row) -> std::expected<void, StoreError> {
    QVL_TRY(first, row.get_optional_i64(0));
    QVL_TRY(second, row.get_optional_i64(1));
    QVL_TRY(text, row.get_optional_text_view(2));
    // A person fact fills only the first id, as its join finds no relationship. A couple's fact
    // can fill both, and its text then counts for each partner.
    if (first) values.add(*first, text);
    if (second) values.add(*second, text);
    return {};
  });
}

// A missing field means the date. For "any" the constant 'x' stands in for a value that is never
// blank, so the mere existence of a fact counts as a value. No result means an unknown field,
// which gather turns into an error.
std::optional<std::string_view> fact_field_column(const std::optional<std::string>& field) {
  if (!field || *field == "date") return "f.date_text";
  if (*field == "place") return place_column;
  if (*field == "description") return "f.description";
  if (*field == "any") return "'x'";
  return std::nullopt;
}

// Each statement has to give target kind, target id and text in that order, since target_values
// reads the columns by position. No result only tells gather to try the other kinds of subject.
std::optional<std::string_view> target_query(std::string_view subject) {
  if (subject == "notes") return "SELECT target_kind, target_id, text FROM note";
  // Only the link matters, so each row carries the constant 'x'; the join leaves out links whose
  // media item does not exist.
  if (subject == "media")
    return "SELECT ml.target_kind, ml.target_id, 'x' FROM media_link ml\n"
           "JOIN media_item m ON m.id = ml.media_item_id";
  // The union turns the text columns into separate rows, so each is tested as a value of its own.
  // An item with only a caption gives four rows, one of them with text.
  if (subject == "mediaInfo")
    return "SELECT ml.target_kind, ml.target_id, v.value FROM media_link ml\n"
           "JOIN (SELECT id, caption AS value FROM media_item\n"
           "UNION ALL SELECT id, description FROM media_item\n"
           "UNION ALL SELECT id, date_text FROM media_item\n"
           "UNION ALL SELECT id, file_name FROM media_item) v ON v.id = ml.media_item_id";
  if (subject == "mediaNotes")
    return "SELECT ml.target_kind, ml.target_id, n.text FROM media_link ml\n"
           "JOIN record_note n ON n.target_kind = 'media_item' AND n.target_id = ml.media_item_id";
  if (subject == "sourceInfo")
    return "SELECT l.target_kind, l.target_id, v.value FROM citation_link l\n"
           "JOIN citation c ON c.id = l.citation_id\n"
           "JOIN (SELECT id, title AS value FROM master_source\n"
           "UNION ALL SELECT id, author FROM master_source\n"
           "UNION ALL SELECT id, publisher_name FROM master_source\n"
           "UNION ALL SELECT id, publisher_location FROM master_source\n"
           "UNION ALL SELECT id, publish_date FROM master_source\n"
           "UNION ALL SELECT id, call_number FROM master_source\n"
           "UNION ALL SELECT id, comments FROM master_source) v ON v.id = c.master_source_id";
  // A citation's own comment and its attached notes count alike, each as a separate value.
  if (subject == "citationNotes")
    return "SELECT l.target_kind, l.target_id, v.value FROM citation_link l\n"
           "JOIN (SELECT id, comment AS value FROM citation\n"
           "UNION ALL SELECT target_id, text FROM record_note WHERE target_kind = 'citation') v\n"
           "ON v.id = l.citation_id";
  return std::nullopt;
}

// The counterpart of fact_field_column for facts of any tag. Its expressions rely on the aliases
// `f` and `pl` in fact_values.
std::optional<std::string_view> any_fact_column(std::string_view subject) {
  if (subject == "anyFact") return "'x'";
  if (subject == "anyFactDate") return "f.date_text";
  if (subject == "anyFactPlace") return place_column;
  if (subject == "anyFactDescription") return "f.description";
  return std::nullopt;
}

// The condition in the statement leaves out relationships with one known partner, so both ids can
// be read as required values. The couple's key then counts for each of the two.
[[nodiscard]] std::expected<GatheredValues, StoreError> couple_keys(TreeDocument& doc, const Summing& into,
                                                                    bool status_key) {
  GatheredValues values(into.candidates, into.test);
  QVL_CHECK(for_each_row(
      doc,
      "SELECT person1_id, person2_id, status, nature FROM relationship\n"
      "WHERE person1_id IS NOT NULL AND person2_id IS NOT NULL",
      {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(first, row.get_i64(0));
        QVL_TRY(second, row.get_i64(1));
        QVL_TRY(status, row.get_text_view(2));
        QVL_TRY(nature, row.get_text_view(3));
        std::string key = status_key ? relationship_status_key(status) : relationship_type_key(nature, status);
        values.add(first, key);
        values.add(second, key);
        return {};
      },
      StatementSource::Plain));
  return values;
}

// A child gets one value for each parent the relationship names: with person1 alone, only the
// father's nature is counted, whatever the mother's column holds.
[[nodiscard]] std::expected<GatheredValues, StoreError> child_keys(TreeDocument& doc, const Summing& into) {
  GatheredValues values(into.candidates, into.test);
  QVL_CHECK(for_each_row(
      doc,
      "SELECT cl.child_id, r.person1_id, r.person2_id, cl.father_nature, cl.mother_nature\n"
      "FROM child_link cl JOIN relationship r ON r.id = cl.relationship_id",
      {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(child, row.get_i64(0));
        QVL_TRY(first, row.get_optional_i64(1));
        QVL_TRY(second, row.get_optional_i64(2));
        QVL_TRY(father, row.get_text_view(3));
        QVL_TRY(mother, row.get_text_view(4));
        if (first) values.add(child, child_nature_key(father));
        if (second) values.add(child, child_nature_key(mother));
        return {};
      },
      StatementSource::Plain));
  return values;
}

// Each name as prefix, given names, surname and suffix joined by blanks,
// white space collapsed; only primary names unless `alternate`. Joined
// here rather than in SQL, which would build each text piece by piece.
[[nodiscard]] std::expected<GatheredValues, StoreError> full_names(TreeDocument& doc, const Summing& into,
                                                                   bool alternate) {
  std::string sql = "SELECT person_id, prefix, given, surname, suffix FROM person_name";
  if (!alternate) sql += " WHERE kind = 'primary'";
  // The last argument turns on collapsing, which the joined names need: a missing part still
  // leaves its blank.
  GatheredValues values(into.candidates, into.test, true);
  std::string joined;
  QVL_CHECK(for_each_row(
      doc, sql, {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(id, row.get_i64(0));
        joined.clear();
        for (int column = 1; column <= 4; ++column) {
          QVL_TRY(part, row.get_optional_text_view(column));
          // The blank is added even when the part is NULL. Given "Ann" and surname "Lee" without
          // prefix and suffix make " Ann Lee ", which sum_of turns into "Ann Lee".
          if (column > 1) joined += ' ';
          if (part) joined += *part;
        }
        values.add(id, joined);
        return {};
      },
      StatementSource::Plain));
  return values;
}

// Chooses the pass that suits the subject. Only the target subjects need `slot`. A subject that no
// branch takes ends in an error that names it.
[[nodiscard]] std::expected<GatheredValues, StoreError> gather(TreeDocument& doc, const Summing& into,
                                                               std::optional<TargetPersons>& slot, const Criterion& c,
                                                               std::string_view subject) {
  // The order is required, not cosmetic: when no candidates are given, these rows become the
  // candidate list, which next_candidate searches as ascending.
  if (subject == "sex") return id_values(doc, into, "SELECT id, sex FROM person ORDER BY id");
  if (subject == "name") return full_names(doc, into, c.alternate);
  // The count is cast to text because for_id_values reads its second column as text. It counts
  // relationships whose other partner exists, so two with the same partner make 2, and a person
  // without one has the value "0", not a missing value.
  if (subject == "spouseCount")
    return id_values(doc, into,
                     "SELECT p.id, CAST((SELECT COUNT(*) FROM relationship r\n"
                     "WHERE (r.person1_id = p.id AND r.person2_id IN (SELECT id FROM person))\n"
                     "OR (r.person2_id = p.id AND r.person1_id IN (SELECT id FROM person))) AS TEXT)\n"
                     "FROM person p");
  if (subject == "unionStatus" || subject == "unionType") return couple_keys(doc, into, subject == "unionStatus");
  if (subject == "childType") return child_keys(doc, into);
  if (auto sql = target_query(subject)) {
    // The maps are loaded at the first subject that needs them and stay in the slot, so the slot
    // has to be filled before it is read below.
    QVL_CHECK(load_target_persons(doc, slot));
    return target_values(doc, into, *slot, *sql);
  }
  if (auto column = any_fact_column(subject)) {
    GatheredValues values(into.candidates, into.test);
    QVL_CHECK(fact_values(doc, std::nullopt, *column, c.alternate, values));
    return values;
  }
  // Both passes add to the same sums, so a person passes when either a place or a description
  // does.
  if (subject == "anyFactPlaceDescription") {
    GatheredValues values(into.candidates, into.test);
    QVL_CHECK(fact_values(doc, std::nullopt, place_column, c.alternate, values));
    QVL_CHECK(fact_values(doc, std::nullopt, "f.description", c.alternate, values));
    return values;
  }
  if (subject.starts_with("fact:")) {
    auto column = fact_field_column(c.field);
    // The field can be read here because a missing one was taken as the date, so a failed lookup
    // means that it is set.
    if (!column) return std::unexpected(StoreError::message(fmt::format("Unknown fact field: {}", *c.field)));
    GatheredValues values(into.candidates, into.test);
    // Drops the five characters of "fact:" and leaves the tag.
    QVL_CHECK(fact_values(doc, std::string(subject.substr(5)), *column, c.alternate, values));
    return values;
  }
  return std::unexpected(StoreError::message(fmt::format("Unknown filter subject: {}", subject)));
}

// Moves `at` to the position of `person` among the ascending candidates;
// false when it is not one. Rows mostly come person after person, so the
// place of the previous row and the one after it are tried first; then the
// place the id has when no id below it is missing (rows in another order).
bool next_candidate(const PersonIdSet& candidates, std::int64_t person, std::size_t& at) {
  // Covers several rows in a row for one person, where the position does not change.
  if (at < candidates.size() && candidates[at] == person) return true;
  if (at + 1 < candidates.size() && candidates[at + 1] == person) {
    ++at;
    return true;
  }
  if (!candidates.empty() && person > candidates.front()) {
    // With candidates 10, 11, 12 and 15, person 12 gives 2 and is found there; person 15 gives 5,
    // past the end, and goes to the search. The unsigned subtraction avoids signed overflow for
    // ids far apart.
    auto gapless = static_cast<std::uint64_t>(person) - static_cast<std::uint64_t>(candidates.front());
    if (gapless < candidates.size() && candidates[gapless] == person) {
      at = static_cast<std::size_t>(gapless);
      return true;
    }
  }
  auto found = std::lower_bound(candidates.begin(), candidates.end(), person);
  // `at` stays as it was for a person who is no candidate, so the next row still starts from the
  // last hit.
  if (found == candidates.end() || *found != person) return false;
  at = static_cast<std::size_t>(found - candidates.begin());
  return true;
}

}  // namespace

// Results are remembered per text when names are collapsed or when the test is of another kind
// than CodeTest; otherwise each text is worked out anew. The sums start at 0, meaning no row seen,
// with one per candidate, or none while the persons are still being listed.
GatheredValues::GatheredValues(const PersonIdSet* candidates, const ValueTest* test, bool collapse)
    : candidates_(candidates),
      test_(test),
      collapse_(collapse),
      remembers_(collapse || (test && !std::holds_alternative<CodeTest>(*test))),
      sums_(candidates ? candidates->size() : 0, 0) {}

// The flags build on each other: a passed value is also present, and a present one is also a
// value. Blank text counts as a value that is not present, and without a test nothing is marked as
// passed.
std::uint8_t GatheredValues::sum_of_cleaned(std::string_view cleaned) const {
  if (cleaned.empty()) return any_value;
  if (test_ && passes_value_test(cleaned, *test_)) return any_value | any_present | any_passed;
  return any_value | any_present;
}

// The key is the text as read, before cleaning, so a repeated text skips both cleaning and test.
// This holds because the test and the collapse setting belong to the whole object.
std::uint8_t GatheredValues::sum_of(std::string_view text) {
  if (!remembers_) return sum_of_cleaned(core::trim_white_space(text));
  auto at = remembered_.find(text);
  if (at == remembered_.end()) {
    std::string cleaned = collapse_ ? core::collapse_white_space(text) : std::string(text);
    at = remembered_.emplace(std::string(text), sum_of_cleaned(core::trim_white_space(cleaned))).first;
  }
  return at->second;
}

// NULL counts the same as blank text: a value, but not a present one. With candidates the flags of
// a person's rows are merged, so their order does not matter, and rows of other persons are
// dropped. Without candidates each call adds a new entry and nothing is merged.
void GatheredValues::add(std::int64_t person, std::optional<std::string_view> text) {
  std::uint8_t sum = text ? sum_of(*text) : any_value;
  if (!candidates_) {
    listed_.push_back(person);
    sums_.push_back(sum);
    return;
  }
  if (next_candidate(*candidates_, person, at_)) sums_[at_] |= sum;
}

std::vector<std::int64_t> persons_of_target(const TargetPersons& targets, std::string_view kind, std::int64_t id) {
  PersonPair pair = target_pair(targets, kind, id);
  return {pair.begin(), pair.end()};
}

// Fills the slot once; later calls return at once. The slot is set only after both reads succeed,
// so a failure does not leave half-filled maps behind.
std::expected<void, StoreError> load_target_persons(TreeDocument& doc, std::optional<TargetPersons>& slot) {
  if (slot) return {};
  TargetPersons targets;
  QVL_CHECK(for_each_row(
      doc, "SELECT id, person1_id, person2_id FROM relationship", {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(id, row.get_i64(0));
        QVL_TRY(first, row.get_optional_i64(1));
        QVL_TRY(second, row.get_optional_i64(2));
        PersonPair& partners = targets.relationship_partners[id];
        if (first) partners.add(*first);
        if (second) partners.add(*second);
        return {};
      },
      StatementSource::Plain));
  // Has to follow the relationships, because a couple's fact copies its owners from the finished
  // partner map. With no such relationship the fact keeps an empty pair.
  QVL_CHECK(for_each_row(
      doc, "SELECT id, target_kind, target_id FROM fact", {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(id, row.get_i64(0));
        QVL_TRY(kind, row.get_text_view(1));
        QVL_TRY(target, row.get_i64(2));
        PersonPair owners;
        if (kind == "person") {
          owners.add(target);
        } else {
          auto couple = targets.relationship_partners.find(target);
          if (couple != targets.relationship_partners.end()) owners = couple->second;
        }
        targets.fact_owners[id] = owners;
        return {};
      },
      StatementSource::Plain));
  slot = std::move(targets);
  return {};
}

// Gives the matching persons in candidate order. Each row read is folded into its person's flags,
// and each candidate is then judged once from those flags. Both slots belong to the caller and are
// filled when empty, so criteria evaluated with the same slots share the person list and the
// target maps.
std::expected<PersonIdSet, StoreError> evaluate_criterion(TreeDocument& doc, std::optional<TargetPersons>& slot,
                                                          std::optional<PersonIdSet>& candidate_slot,
                                                          const Criterion& criterion) {
  std::string_view subject = criterion.subject;
  // These two facts are answered from the person's sex and names instead of the fact table, so the
  // criterion's field is not looked at for them.
  if (subject == "fact:SEX")
    subject = "sex";
  else if (subject == "fact:NAME")
    subject = "name";
  // The sex pass reads every person in id order, so it gives the list of
  // all persons as well and spares a pass of its own.
  const bool lists_every_person = subject == "sex";
  if (!lists_every_person) QVL_CHECK(all_person_ids(doc, candidate_slot));
  QVL_TRY(test, read_value_test(criterion));
  // The rows are summed per candidate as they are read, not sorted: a
  // subject's rows come in the order of its table, which need not be the
  // persons' (names and facts added later, couples' facts).
  const Summing into{candidate_slot ? &*candidate_slot : nullptr, test ? &*test : nullptr};
  QVL_TRY(values, gather(doc, into, slot, criterion, subject));
  // Sum i belongs to candidate i either way: the listed ids and their sums were appended together,
  // or the sums were sized by the candidates.
  if (!candidate_slot) candidate_slot = std::move(values.listed());
  const PersonIdSet& candidates = *candidate_slot;
  const std::vector<std::uint8_t>& sums = values.sums();
  PersonIdSet kept;
  // Persons without a row are visited too, with all flags unset, so that a condition can also
  // match on a missing value.
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    // The first two numbers say only whether there was such a value, not how many: a person with
    // three notes has 1, not 3.
    ValueSummary summary{(sums[i] & GatheredValues::any_value) ? 1u : 0u,
                         (sums[i] & GatheredValues::any_present) ? 1u : 0u,
                         (sums[i] & GatheredValues::any_passed) != 0};
    if (matches_value_test(summary, criterion.condition, test)) kept.push_back(candidates[i]);
  }
  return kept;
}

}  // namespace qvl::store
