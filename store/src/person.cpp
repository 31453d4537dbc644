// Persons, their names and the person summary columns.
#include "qvl/store/person.hpp"

#include <algorithm>
#include <unordered_set>

#include "expected_try.hpp"
#include "qvl/core/phonetic.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/change_log.hpp"
#include "qvl/store/row_list.hpp"
#include "qvl/store/tree_document.hpp"
#include "qvl/store/uuid.hpp"

namespace qvl::store {
namespace {

// Writes persons with their names and keeps the columns of person that are computed from other
// tables. insert_person and update_person_flags store the row and hand the names to
// write_person_names, which replaces the whole set. refresh_person_summary derives display name,
// soundex, initial, dates and years from the best name and the preferred BIRT and DEAT facts, so
// it has to run after the rows it reads have changed. get_person_summary reads stored columns back
// without computing them.
constexpr std::string_view kPersonSummarySql =
    "SELECT id, display_name, sex, birth_display, death_display FROM person WHERE id=?1";

// The five parts of the best name, each the empty text when absent.
struct BestName {
  std::string prefix, given, surname, suffix, nickname;
};

// Picks one name by a fixed ranking: preferred before the others, then kind primary, then the
// lowest id. With id 3 primary and id 8 preferred, 8 wins. A person without names gives five empty
// texts, not an error.
std::expected<BestName, StoreError> read_best_name(TreeDocument& doc, std::int64_t person_id) {
  auto best = query_first_row<BestName>(
      doc,
      "SELECT COALESCE(n.prefix,''), COALESCE(n.given,''), COALESCE(n.surname,''), "
      "COALESCE(n.suffix,''), COALESCE(n.nickname,'') FROM person_name n WHERE n.person_id=?1 "
      "ORDER BY CASE WHEN n.preferred=1 THEN 0 ELSE 1 END, "
      "CASE WHEN n.kind='primary' THEN 0 ELSE 1 END, n.id LIMIT 1",
      {person_id}, [](const Row& row) -> std::expected<BestName, StoreError> {
        BestName name;
        // The order of these pointers must match the SELECT list, because column i is stored
        // through parts[i].
        std::string* parts[] = {&name.prefix, &name.given, &name.surname, &name.suffix, &name.nickname};
        for (int i = 0; i < 5; ++i) {
          QVL_TRY(text, row.get_optional_text(i));
          *parts[i] = text.value_or("");
        }
        return name;
      });
  if (!best) return std::unexpected(best.error());
  return best->value_or(BestName{});
}

// The stored date text and first sort key of a preferred fact.
struct PreferredDate {
  std::optional<std::string> text;
  std::optional<std::string> sort;
};

// Looks only at facts marked preferred: a person whose BIRT facts all lack the mark gets no date.
// If several are marked, the lowest id decides.
std::expected<PreferredDate, StoreError> read_preferred_date(TreeDocument& doc, std::int64_t person_id,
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

// Joins the non-empty parts with single spaces: "Dr.", "Ann", "" and "Jr." give "Dr. Ann Jr.". The
// nickname counts only when the other four are empty.
std::string summary_display_name(const BestName& name) {
  std::string out;
  for (const std::string* part : {&name.prefix, &name.given, &name.surname, &name.suffix}) {
    if (part->empty()) continue;
    if (!out.empty()) out += ' ';
    out += *part;
  }
  return out.empty() ? name.nickname : out;
}

// The first character of the given name, fully lower-cased (which may give
// more than one character).
std::string given_initial(std::string_view given) {
  if (given.empty()) return {};
  // The cut is made at the byte offset after one whole character, so "Élodie" gives "é" and not
  // half of a multi-byte sequence.
  std::size_t end = core::byte_offset_of_scalar(given, 1);
  return core::to_lower(given.substr(0, end));
}

bool is_blank_name(const core::PersonName& name) { return core::person_name_display(name).empty(); }

}  // namespace

// Reads the year from the eight characters after the first one of the key: "x-0000044" gives the
// field "-0000044" and so -44. Keys under nine characters, and fields with anything but digits
// after the optional sign, give nullopt.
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
    // At most eight digits arrive here, so the value cannot overflow. The field "+0001850" runs
    // through 0, 0, 0, 1, 18, 185 and 1850.
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

std::expected<std::int64_t, StoreError> insert_person(TreeDocument& doc, const PersonInput& input) {
  QVL_TRY(guid, new_uuid_v4());
  QVL_CHECK(execute_sql(doc, "INSERT INTO person(guid, sex, private) VALUES(?1,?2,?3)",
                        {guid, core::sex_letter(input.sex), input.is_private}));
  // Has to be read before the names are written, since their inserts change the last rowid.
  std::int64_t id = doc.last_insert_rowid();
  QVL_CHECK(write_person_names(doc, id, input.names));
  log_change(doc, "person", id, "create", guid);
  return id;
}

std::expected<void, StoreError> update_person_flags(TreeDocument& doc, std::int64_t person_id,
                                                    const PersonInput& input) {
  QVL_TRY(changed, execute_sql(doc,
                               "UPDATE person SET sex=?2, private=?3, updated_at=datetime('now') "
                               "WHERE id=?1",
                               {person_id, core::sex_letter(input.sex), input.is_private}));
  // Stops before the names are touched, so an unknown id gets no name rows and no log entry.
  if (changed == 0) return std::unexpected(StoreError::message("person not found"));
  QVL_CHECK(write_person_names(doc, person_id, input.names));
  // Comes after write_person_names because the best name is read from the rows just written.
  QVL_CHECK(refresh_person_summary(doc, person_id));
  log_change(doc, "person", person_id, "update", "");
  return {};
}

// Replaces the names as a whole: a stored name left out of the list is gone afterwards. The delete
// and the inserts are separate statements and no transaction is opened here, so a failure midway
// is undone only if the caller holds one.
std::expected<void, StoreError> write_person_names(TreeDocument& doc, std::int64_t person_id,
                                                   const std::vector<core::PersonName>& names) {
  QVL_TRY(old_list, query_id_column(doc, "SELECT id FROM person_name WHERE person_id=?1", {person_id}));
  std::unordered_set<std::int64_t> old_ids(old_list.begin(), old_list.end());
  QVL_CHECK(execute_sql(doc, "DELETE FROM person_name WHERE person_id=?1", {person_id}));

  std::unordered_set<std::int64_t> used_ids;
  bool any_preferred = false;
  // Entries beyond max_person_names are dropped, and blank ones within the limit still use up a
  // place.
  std::size_t count = std::min(names.size(), max_person_names);
  for (std::size_t i = 0; i < count; ++i) {
    const core::PersonName& name = names[i];
    if (is_blank_name(name)) continue;
    std::optional<std::int64_t> kept_id;
    // An id is kept only if it belonged to this person and no earlier entry took it. With old ids
    // 5 and 6, the entries 5, 5 and 9 keep 5 once, and the other two go in with a NULL id.
    if (name.id && old_ids.contains(*name.id) && used_ids.insert(*name.id).second) kept_id = name.id;
    QVL_CHECK(execute_sql(
        doc,
        "INSERT INTO person_name(id, person_id, kind, given, surname, prefix, suffix, nickname, preferred)\n"
        "VALUES(?9,?1,?2,?3,?4,?5,?6,?7,?8)",
        {person_id, core::name_kind_word(name.kind), name.given, name.surname, name.prefix, name.suffix,
         name.nickname, name.preferred, kept_id}));
    any_preferred = any_preferred || name.preferred;
  }
  // Gives a person who has names a preferred one even if the input marked none. Without any name
  // rows the subquery is NULL and nothing is updated.
  if (!any_preferred) {
    QVL_CHECK(execute_sql(doc,
                          "UPDATE person_name SET preferred=1 WHERE id=(SELECT id FROM person_name "
                          "WHERE person_id=?1 ORDER BY CASE WHEN kind='primary' THEN 0 ELSE 1 END, id "
                          "LIMIT 1)",
                          {person_id}));
  }
  return {};
}

std::expected<bool, StoreError> person_exists(TreeDocument& doc, std::int64_t person_id) {
  QVL_TRY(count, query_integer(doc, "SELECT COUNT(*) FROM person WHERE id=?1", {person_id}));
  return count > 0;
}

std::expected<PersonSummary, StoreError> get_person_summary(TreeDocument& doc, std::int64_t person_id) {
  return query_row_or_message<PersonSummary>(doc, kPersonSummarySql, {person_id}, "person not found",
                                             person_summary_from_row);
}

// The UPDATE compares with IS and not with =, because NULL = NULL is not true in SQL and a person
// without a death date would never count as unchanged.
std::expected<void, StoreError> refresh_person_summary(TreeDocument& doc, std::int64_t person_id) {
  QVL_TRY(name, read_best_name(doc, person_id));
  std::string display = summary_display_name(name);
  std::string soundex = core::soundex_key(name.surname);
  std::string initial = given_initial(name.given);
  QVL_TRY(birth, read_preferred_date(doc, person_id, "BIRT"));
  QVL_TRY(death, read_preferred_date(doc, person_id, "DEAT"));
  // A fact can have a date text without a readable sort key; the text is then still stored for
  // display and the year becomes NULL.
  std::optional<std::int64_t> birth_year = birth.sort ? sort_key_year(*birth.sort) : std::nullopt;
  std::optional<std::int64_t> death_year = death.sort ? sort_key_year(*death.sort) : std::nullopt;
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
                        {person_id, display, soundex, initial, birth.text, birth.sort, birth_year,
                         death.text, death.sort, death_year}));
  // An unknown person id also ends here without an error, since the UPDATE then matches no row.
  return {};
}

}  // namespace qvl::store
