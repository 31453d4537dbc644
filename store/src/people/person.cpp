// Persons, their names and the person summary columns.
#include "qvl/store/people/person.hpp"

#include "qvl/store/people/person_input_json.hpp"

#include <algorithm>
#include <unordered_set>

#include "qvl/base/expected_try.hpp"
#include "db/row_groups.hpp"
#include "qvl/core/phonetic.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/history/change_log.hpp"
#include "qvl/store/history/change_log_groups.hpp"
#include "qvl/store/facts/fact.hpp"
#include "qvl/store/places/place.hpp"
#include "qvl/store/db/id_block.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/db/uuid.hpp"
#include "qvl/store/people/surname_particles.hpp"

namespace qvl::json {

// The record is built on the first call and shared by the later ones. Names and sex are required
// in the input, while "private" may be left out.
const Record<store::PersonInput>& Describe<store::PersonInput>::record() {
  static const Record<store::PersonInput> r{"PersonInput",
                                            {
                                                required<&store::PersonInput::names>("names"),
                                                required<&store::PersonInput::sex>("sex"),
                                                defaulted<&store::PersonInput::is_private>("private"),
                                            }};
  return r;
}

}  // namespace qvl::json

namespace qvl::store {
namespace {

// person_summary_from_row reads these columns, so the list and that reader have to change
// together.
constexpr std::string_view kPersonSummarySql =
    "SELECT id, display_name, sex, birth_display, death_display FROM person WHERE id=?1";

// The parts of the best name as read from the tree, each the empty text
// when absent, and the particle kept for it.
struct BestName {
  // The texts are owned here because they must outlast the row they were read from.
  std::string prefix, given, surname, suffix, nickname, particle;
  std::int64_t id = 0;
};

// The parts of a best name, read or planned, each empty when absent.
struct BestNameParts {
  // Views only: the BestName or NewPersonRecord they point into has to stay alive and unchanged
  // while they are used. This common form lets summary_values serve both stored and planned
  // persons.
  std::string_view prefix, given, surname, suffix, nickname, particle;
};

BestNameParts parts_of(const BestName& name) {
  return {name.prefix, name.given, name.surname, name.suffix, name.nickname, name.particle};
}

// A preferred name beats a primary one, and the lowest id breaks ties: a preferred name with id 9
// wins over a primary name with id 4 that is not preferred. A person without names gets an empty
// BestName, not an error. planned_best_name has to follow the same order.
[[nodiscard]] std::expected<BestName, StoreError> read_best_name(TreeDocument& doc, std::int64_t person_id) {
  auto best = query_first_row<BestName>(
      doc,
      "SELECT COALESCE(n.prefix,''), COALESCE(n.given,''), COALESCE(n.surname,''), "
      "COALESCE(n.suffix,''), COALESCE(n.nickname,''), n.id "
      "FROM person_name n WHERE n.person_id=?1 "
      "ORDER BY CASE WHEN n.preferred=1 THEN 0 ELSE 1 END, "
      "CASE WHEN n.kind='primary' THEN 0 ELSE 1 END, n.id LIMIT 1",
      {person_id}, [](const Row& row) -> std::expected<BestName, StoreError> {
        BestName name;
        // The pointers stand in the order of the first five selected columns; changing one list
        // without the other would put texts into the wrong parts.
        std::string* parts[] = {&name.prefix, &name.given, &name.surname, &name.suffix, &name.nickname};
        for (int i = 0; i < 5; ++i) {
          QVL_TRY(text, row.get_optional_text(i));
          *parts[i] = text.value_or("");
        }
        QVL_TRY(id, row.get_i64(5));
        name.id = id;
        return name;
      });
  if (!best) return std::unexpected(best.error());
  if (!*best) return BestName{};
  // Asks for the particles of this one person, then picks by name id, since the person's other
  // names may have particles of their own.
  QVL_TRY(particles, kept_surname_particles(doc, std::span<const std::int64_t>(&person_id, 1)));
  if (auto particle = particles.find((*best)->id); particle != particles.end()) (*best)->particle = particle->second;
  return std::move(**best);
}

// The stored date text and first sort key of a preferred fact.
struct PreferredDate {
  std::optional<std::string> text;
  std::optional<std::string> sort;
};

// Only a fact marked preferred counts, so a person whose birth facts all lack the mark gets no
// date. With several marked ones the lowest id is taken. No such fact gives two absent fields, not
// an error.
[[nodiscard]] std::expected<PreferredDate, StoreError> read_preferred_date(TreeDocument& doc, std::int64_t person_id,
                                                                           std::string_view tag) {
  auto date = query_first_row<PreferredDate>(
      doc,
      "SELECT date_text, date_sort1 FROM fact WHERE target_kind='person' AND target_id=?1 "
      "AND tag=?2 AND preferred=1 ORDER BY id LIMIT 1",
      {person_id, tag}, [](const Row& row) -> std::expected<PreferredDate, StoreError> {
        QVL_TRY(text, row.get_optional_text(0));
        QVL_TRY(sort, row.get_optional_text(1));
        return PreferredDate{std::move(text), std::move(sort)};
      });
  if (!date) return std::unexpected(date.error());
  return date->value_or(PreferredDate{});
}

// Empty parts add no space: "Dr", no given name and "Rossi" give "Dr Rossi". The nickname is used
// only when the other four parts are all empty. The 3 in the reserve covers the spaces between
// four parts.
std::string summary_display_name(const BestNameParts& name) {
  std::string out;
  out.reserve(name.prefix.size() + name.given.size() + name.surname.size() + name.suffix.size() + 3);
  for (std::string_view part : {name.prefix, name.given, name.surname, name.suffix}) {
    if (part.empty()) continue;
    if (!out.empty()) out += ' ';
    out += part;
  }
  return out.empty() ? std::string(name.nickname) : out;
}

// The first character of the given name, fully lower-cased (which may give
// more than one character).
std::string given_initial(std::string_view given) {
  if (given.empty()) return {};
  // Cuts after the first whole character, not the first byte. In "Élise" the first character takes
  // two bytes, and cutting between them would leave invalid UTF-8.
  std::size_t end = core::byte_offset_of_scalar(given, 1);
  return core::to_lower(given.substr(0, end));
}

// The nine summary columns, computed from the best name and the preferred
// birth and death dates.
struct SummaryValues {
  std::string display, soundex, initial;
  std::optional<std::string> birth_text, birth_sort, death_text, death_sort;
  std::optional<std::int64_t> birth_year, death_year;
};

// The one place where the summary is worked out, used by refresh_person_summary for stored persons
// and by plan_person for new ones, so both give the same columns for the same parts.
SummaryValues summary_values(const BestNameParts& name, PreferredDate birth, PreferredDate death) {
  SummaryValues out;
  out.display = summary_display_name(name);
  // A surname is found by the sound of the part after its particle: "de
  // Medici" beside "Medici".
  out.soundex = core::soundex_key(core::surname_proper(name.surname, name.particle));
  out.initial = given_initial(name.given);
  // Both years have to be read before the sort keys are moved out below. A missing or unreadable
  // key leaves the year absent.
  out.birth_year = birth.sort ? sort_key_year(*birth.sort) : std::nullopt;
  out.death_year = death.sort ? sort_key_year(*death.sort) : std::nullopt;
  out.birth_text = std::move(birth.text);
  out.birth_sort = std::move(birth.sort);
  out.death_text = std::move(death.text);
  out.death_sort = std::move(death.sort);
  return out;
}

// A name that is stored, with the preferred mark it is stored with (at
// first its own).
struct PlannedName {
  // Points into the caller's list of names, which must not be changed or destroyed while the plan
  // is in use.
  const core::PersonName* name = nullptr;
  bool preferred = false;
};

// The names that are stored: at most the first 32 listed, blank ones left
// out.
std::vector<PlannedName> stored_names(const std::vector<core::PersonName>& names) {
  std::vector<PlannedName> out;
  // The limit applies before blank names are left out, so a blank one among the first 32 uses up a
  // place and the 33rd does not move up.
  std::size_t count = std::min(names.size(), max_person_names);
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    if (!core::person_name_is_blank(names[i])) out.push_back({&names[i], names[i].preferred});
  return out;
}

// Inserts the stored names of a person whose old names are gone; a name
// keeps its id only when it is one of `old_ids`. When none is preferred,
// the lowest-id primary name (else the lowest-id name) becomes preferred.
[[nodiscard]] std::expected<void, StoreError> insert_names(TreeDocument& doc, std::int64_t person_id,
                                                           const std::vector<core::PersonName>& names,
                                                           const std::unordered_set<std::int64_t>& old_ids) {
  // With the old id 7 and new names carrying the ids 7, 7 and 99, the first keeps 7. The second
  // finds it used and the third was never this person's, so both get fresh ids.
  std::unordered_set<std::int64_t> used_ids;
  bool any_preferred = false;
  for (const PlannedName& stored : stored_names(names)) {
    const core::PersonName& name = *stored.name;
    std::optional<std::int64_t> kept_id;
    if (name.id && old_ids.contains(*name.id) && used_ids.insert(*name.id).second) kept_id = name.id;
    // The kept id is bound last, as ?9, though its column comes first. When it is null, SQLite
    // assigns the id.
    QVL_CHECK(execute_sql(
        doc,
        "INSERT INTO person_name(id, person_id, kind, given, surname, prefix, suffix, nickname, preferred)\n"
        "VALUES(?9,?1,?2,?3,?4,?5,?6,?7,?8)",
        {person_id, core::name_kind_word(name.kind), name.given, name.surname, name.prefix, name.suffix, name.nickname,
         name.preferred, kept_id}));
    any_preferred = any_preferred || name.preferred;
  }
  // Chosen among the rows just written, because fresh ids are not known before the inserts. If no
  // name was stored, the update matches nothing.
  if (!any_preferred) {
    QVL_CHECK(execute_sql(doc,
                          "UPDATE person_name SET preferred=1 WHERE id=(SELECT id FROM person_name "
                          "WHERE person_id=?1 ORDER BY CASE WHEN kind='primary' THEN 0 ELSE 1 END, id "
                          "LIMIT 1)",
                          {person_id}));
  }
  return {};
}

// What one new person's rows are made of, worked out before anything is
// written.
struct PlannedFact {
  DerivedFact derived;
  // The mark the row will be stored with, settled by plan_person; it can differ from the one on
  // the input fact.
  bool preferred = false;
};
struct PlannedPerson {
  std::string guid;
  std::vector<PlannedName> names;  // the stored names, in order
  // Index i here is index i of the record's facts. planned_date and insert_persons_with_facts read
  // the two lists side by side, so none may be skipped.
  std::vector<PlannedFact> facts;  // one for each fact of the record, in order
  SummaryValues summary;
};

// The best name of the planned names, chosen as read_best_name orders them.
BestNameParts planned_best_name(const PlannedPerson& plan, const NewPersonRecord& record) {
  std::optional<std::size_t> best;
  auto rank = [&](std::size_t i) {
    // Gives 0 for a preferred primary name, 1 for another preferred one, 2 for a primary one
    // without the mark and 3 for the rest. The strict comparison below keeps the earlier of two
    // equals, which stands in for the lowest id.
    return (plan.names[i].preferred ? 0 : 2) + (plan.names[i].name->kind == core::NameKind::Primary ? 0 : 1);
  };
  for (std::size_t i = 0; i < plan.names.size(); ++i)
    if (!best || rank(i) < rank(*best)) best = i;
  if (!best) return {};
  const core::PersonName& name = *plan.names[*best].name;
  auto text = [](const std::optional<std::string>& part) {
    return part ? std::string_view(*part) : std::string_view{};
  };
  // Particles are listed by position in the record's full list of names, while the plan leaves
  // blank ones out. For a blank name followed by "de Medici", the plan's index is 0 but the
  // position is 1.
  const auto position = static_cast<std::size_t>(plan.names[*best].name - record.person.names.data());
  const std::string_view particle =
      position < record.surname_particles.size() ? std::string_view(record.surname_particles[position]) : "";
  return BestNameParts{text(name.prefix), text(name.given),    text(name.surname),
                       text(name.suffix), text(name.nickname), particle};
}

// The preferred date of a tag among the planned facts: the lowest-id
// preferred one, as read_preferred_date reads it.
PreferredDate planned_date(const PlannedPerson& plan, const NewPersonRecord& record, std::string_view tag) {
  // The facts get rising ids in this order, so the first match is the one with the lowest id.
  for (std::size_t i = 0; i < plan.facts.size(); ++i)
    if (plan.facts[i].preferred && record.facts[i].tag == tag)
      return PreferredDate{plan.facts[i].derived.date_text, plan.facts[i].derived.sort1};
  return {};
}

// Settles the marks of names and facts before working out the summary, which depends on both. A
// fact whose columns cannot be derived fails the whole person.
[[nodiscard]] std::expected<PlannedPerson, StoreError> plan_person(PlaceResolver& places, const NewPersonRecord& record,
                                                                   std::string guid) {
  PlannedPerson plan;
  plan.guid = std::move(guid);
  plan.names = stored_names(record.person.names);
  bool any_preferred = false;
  for (const PlannedName& name : plan.names) any_preferred = any_preferred || name.preferred;
  // Makes the choice that insert_names makes in SQL: the first primary name, else the first name.
  // It has to happen here because the summary is computed before any row exists.
  if (!any_preferred && !plan.names.empty()) {
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < plan.names.size(); ++i)
      if (plan.names[i].name->kind == core::NameKind::Primary) {
        chosen = i;
        break;
      }
    plan.names[chosen].preferred = true;
  }
  plan.facts.reserve(record.facts.size());
  for (const FactInput& fact : record.facts) {
    QVL_TRY(derived, derive_fact_columns(places, fact));
    plan.facts.push_back({std::move(derived), false});
  }
  // A preferred fact takes the mark from the earlier facts of its tag.
  for (std::size_t i = 0; i < record.facts.size(); ++i) {
    if (!record.facts[i].preferred) continue;
    // Of three BIRT facts where the first and third are marked, the third clears the first and
    // only it stays preferred. Facts of other tags keep their marks.
    for (std::size_t j = 0; j < i; ++j)
      if (record.facts[j].tag == record.facts[i].tag) plan.facts[j].preferred = false;
    plan.facts[i].preferred = true;
  }
  plan.summary = summary_values(planned_best_name(plan, record), planned_date(plan, record, "BIRT"),
                                planned_date(plan, record, "DEAT"));
  return plan;
}

}  // namespace

// Skips the first character and reads the eight after it: "0000019050502" gives 1905. A sign may
// take the first of the eight, so "0-0000045" gives -45. A key under nine characters, or one with
// another character in the field, gives no year.
std::optional<std::int64_t> sort_key_year(std::string_view sort_key) {
  if (sort_key.size() < 9) return std::nullopt;
  std::string_view field = sort_key.substr(1, 8);
  bool negative = false;
  if (field.front() == '+' || field.front() == '-') {
    negative = field.front() == '-';
    field.remove_prefix(1);
  }
  if (field.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// Writes the person row, its names and a log entry. The summary columns are not filled here,
// unlike in insert_persons_with_facts; refresh_person_summary works them out from stored rows.
std::expected<std::int64_t, StoreError> insert_person(TreeDocument& doc, const PersonInput& input) {
  QVL_TRY(guid, new_uuid_v4());
  QVL_CHECK(execute_sql(doc, "INSERT INTO person(guid, sex, private) VALUES(?1,?2,?3)",
                        {guid, core::sex_letter(input.sex), input.is_private}));
  // Has to be read before the names go in, as each of their inserts would replace the last row id.
  std::int64_t id = doc.last_insert_rowid();
  // A new person has no names yet: nothing to read or remove first.
  QVL_CHECK(insert_names(doc, id, input.names, {}));
  log_change(doc, "person", id, "create", guid);
  return id;
}

std::expected<void, StoreError> update_person_flags(TreeDocument& doc, std::int64_t person_id,
                                                    const PersonInput& input) {
  QVL_TRY(changed, execute_sql(doc,
                               "UPDATE person SET sex=?2, private=?3, updated_at=datetime('now') "
                               "WHERE id=?1",
                               {person_id, core::sex_letter(input.sex), input.is_private}));
  // An unknown id stops here, before names are written for a person that does not exist.
  if (changed == 0) return std::unexpected(StoreError::message("person not found"));
  QVL_CHECK(write_person_names(doc, person_id, input.names));
  // Has to follow the names, since it reads the best name back from the rows just written.
  QVL_CHECK(refresh_person_summary(doc, person_id));
  log_change(doc, "person", person_id, "update", "");
  return {};
}

// Replaces the whole list: a stored name that is missing from `names` is gone afterwards. A name
// that keeps its id can still be matched by what is looked up by name id, such as its surname
// particle.
std::expected<void, StoreError> write_person_names(TreeDocument& doc, std::int64_t person_id,
                                                   const std::vector<core::PersonName>& names) {
  // The old ids have to be collected before the delete, because insert_names lets a name keep its
  // id only if it is among them.
  QVL_TRY(old_list, query_id_column(doc, "SELECT id FROM person_name WHERE person_id=?1", {person_id}));
  std::unordered_set<std::int64_t> old_ids(old_list.begin(), old_list.end());
  QVL_CHECK(execute_sql(doc, "DELETE FROM person_name WHERE person_id=?1", {person_id}));
  return insert_names(doc, person_id, names, old_ids);
}

std::expected<bool, StoreError> person_exists(TreeDocument& doc, std::int64_t person_id) {
  QVL_TRY(count, query_integer(doc, "SELECT COUNT(*) FROM person WHERE id=?1", {person_id}));
  return count > 0;
}

std::expected<std::vector<std::int64_t>, StoreError> person_ids_in_order(TreeDocument& doc) {
  return query_id_column(doc, "SELECT id FROM person ORDER BY id", {}, StatementSource::Plain);
}

std::expected<PersonSummary, StoreError> get_person_summary(TreeDocument& doc, std::int64_t person_id) {
  return query_row_or_message<PersonSummary>(doc, kPersonSummarySql, {person_id}, "person not found",
                                             person_summary_from_row);
}

// Works from stored rows, so changes to names and facts must be written before the call. The
// statement compares with IS because = gives null when a side is null, and a date added where
// there was none could then be left unwritten. Equal values with an older stamp are still written,
// to renew the stamp.
std::expected<void, StoreError> refresh_person_summary(TreeDocument& doc, std::int64_t person_id) {
  QVL_TRY(name, read_best_name(doc, person_id));
  QVL_TRY(birth, read_preferred_date(doc, person_id, "BIRT"));
  QVL_TRY(death, read_preferred_date(doc, person_id, "DEAT"));
  const SummaryValues v = summary_values(parts_of(name), std::move(birth), std::move(death));
  // A row that already holds these values and this second's stamp is left
  // alone: rewriting it would change nothing but would still rewrite the
  // full-text entry through the update trigger.
  QVL_CHECK(execute_sql(doc,
                        "UPDATE person SET display_name=?2, soundex=?3, given_initial=?4, "
                        "birth_display=?5, birth_sort=?6, birth_year=?7, death_display=?8, "
                        "death_sort=?9, death_year=?10, updated_at=datetime('now') WHERE id=?1 "
                        "AND NOT (display_name IS ?2 AND soundex IS ?3 AND given_initial IS ?4 "
                        "AND birth_display IS ?5 AND birth_sort IS ?6 AND birth_year IS ?7 "
                        "AND death_display IS ?8 AND death_sort IS ?9 AND death_year IS ?10 "
                        "AND updated_at IS datetime('now'))",
                        {person_id, v.display, v.soundex, v.initial, v.birth_text, v.birth_sort, v.birth_year,
                         v.death_text, v.death_sort, v.death_year}));
  return {};
}

// For callers without a resolver of their own; this one lasts for the single call.
std::expected<std::vector<CreatedPerson>, StoreError> insert_persons_with_facts(
    TreeDocument& doc, std::span<const NewPersonRecord> records) {
  PlaceResolver places(doc);
  return insert_persons_with_facts(doc, places, records);
}

// Works in phases: plan every person, claim the ids, lay out the values, then insert and log. The
// summaries come from the plans, so the rows are written complete and need no
// refresh_person_summary afterwards.
std::expected<std::vector<CreatedPerson>, StoreError> insert_persons_with_facts(
    TreeDocument& doc, PlaceResolver& places, std::span<const NewPersonRecord> records) {
  QVL_TRY(guids, new_uuids_v4(records.size()));
  std::vector<PlannedPerson> plans;
  plans.reserve(records.size());
  // Every record is planned before the first person, name or fact row is written, so one that
  // cannot be planned stops the batch ahead of those inserts.
  for (std::size_t p = 0; p < records.size(); ++p) {
    QVL_TRY(plan, plan_person(places, records[p], std::move(guids[p])));
    plans.push_back(std::move(plan));
  }
  // The ids are worked out ahead so that facts, log rows and the result can carry them before the
  // rows exist. Nothing else may add a person or a fact to the tree between here and the inserts.
  QVL_TRY(first_person, next_autoincrement_id(doc, "person"));
  QVL_TRY(first_fact, next_autoincrement_id(doc, "fact"));
  std::uint64_t fact_count = 0;
  for (const PlannedPerson& plan : plans) fact_count += plan.facts.size();
  QVL_CHECK(check_id_block("person", first_person, records.size()));
  QVL_CHECK(check_id_block("fact", first_fact, fact_count));

  // The values view the plans and records, which stay unchanged from here.
  std::vector<CreatedPerson> created(records.size());
  // Flat lists of values, cut into rows by the widths given to insert_row_groups: 13 for a person,
  // 8 for a name and 12 for a fact. A new column needs its value here, its name in the statement
  // and a new width, all in the same position.
  std::vector<SqlParam> persons, names, facts;
  std::vector<ChangeLogRow> log;
  // Runs on across persons and does not restart: from 100, a person with two facts takes 100 and
  // 101, and the next begins at 102.
  std::int64_t fact_id = first_fact;
  for (std::size_t p = 0; p < records.size(); ++p) {
    const NewPersonRecord& record = records[p];
    const PlannedPerson& plan = plans[p];
    const SummaryValues& v = plan.summary;
    // Ids follow the order of the records: with a first id of 41, three records get 41, 42 and 43.
    const std::int64_t id = first_person + static_cast<std::int64_t>(p);
    created[p].id = id;
    persons.insert(persons.end(),
                   {id, plan.guid, core::sex_letter(record.person.sex), record.person.is_private, v.display, v.soundex,
                    v.initial, v.birth_text, v.birth_sort, v.birth_year, v.death_text, v.death_sort, v.death_year});
    // The name rows carry no id, since nothing in this batch refers to one. The mark comes from
    // the plan, not from the name, or a default chosen in plan_person would be lost.
    for (const PlannedName& planned : plan.names) {
      const core::PersonName& name = *planned.name;
      names.insert(names.end(), {id, core::name_kind_word(name.kind), name.given, name.surname, name.prefix,
                                 name.suffix, name.nickname, planned.preferred});
    }
    log.push_back({"person", id, "create", plan.guid});
    for (std::size_t f = 0; f < plan.facts.size(); ++f, ++fact_id) {
      const FactInput& input = record.facts[f];
      const DerivedFact& derived = plan.facts[f].derived;
      // Keeps the order of the record's facts, so a caller can match each id to its input by
      // position.
      created[p].fact_ids.push_back(fact_id);
      facts.insert(facts.end(),
                   {fact_id, "person", id, input.tag, derived.date_text, derived.sort1, derived.sort2, derived.place_id,
                    input.description, input.status, plan.facts[f].preferred, input.is_private});
      log.push_back({"fact", fact_id, "create", input.tag});
    }
  }
  // The person rows go in first because the name and fact rows carry their ids.
  QVL_CHECK(insert_row_groups(doc,
                              "INSERT INTO person(id, guid, sex, private, display_name, soundex, given_initial, "
                              "birth_display, birth_sort, birth_year, death_display, death_sort, death_year)",
                              13, persons, {"created_at", "updated_at"}));
  QVL_CHECK(insert_row_groups(
      doc, "INSERT INTO person_name(person_id, kind, given, surname, prefix, suffix, nickname, preferred)", 8, names));
  QVL_CHECK(insert_row_groups(doc,
                              "INSERT INTO fact(id, target_kind, target_id, tag, date_text, date_sort1, date_sort2, "
                              "place_id, description, status, preferred, private)",
                              12, facts, {"created_at", "updated_at"}));
  // Logged only after all three inserts have succeeded, as a failing one returns before this
  // point.
  log_changes(doc, log);
  return created;
}

}  // namespace qvl::store
