// Name-index parts. A page of the index asks for hundreds of persons, so
// each part is read for all of them by one statement over the set of ids,
// sorted by person and then in the part's own order: "first" is always the
// first row of a person in that order.
#include "qvl/store/people/name_index_parts.hpp"

#include <unordered_map>

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/sqlite.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

namespace {

// Each statement takes the ids as a JSON array in ?1.
constexpr std::string_view sex_sql = "SELECT id, sex FROM person WHERE id IN (SELECT value FROM json_each(?1))";
// The preferred mark outranks the primary kind, and the id breaks ties. read_names relies on this
// order: it takes the first row of a person as the main name and the rest as alternates.
constexpr std::string_view names_sql =
    "SELECT person_id, given, surname, prefix, suffix, nickname, kind FROM person_name\n"
    "WHERE person_id IN (SELECT value FROM json_each(?1))\n"
    "ORDER BY person_id, preferred DESC, (kind='primary') DESC, id";
// The TRIM test drops absent descriptions and those made of spaces before they reach
// read_title_and_aka, whose tag test relies on no other tags than these three coming through.
constexpr std::string_view facts_sql =
    "SELECT target_id, tag, description FROM fact WHERE target_kind='person'\n"
    "AND target_id IN (SELECT value FROM json_each(?1)) AND tag IN ('TITL','AKA','_AKA')\n"
    "AND TRIM(COALESCE(description,'')) <> '' ORDER BY target_id, preferred DESC, id";
// A couple matches from either side, and the CASE then picks the other partner, whose surname
// comes from the preferred name, else the lowest id. The sort uses the couple order of the asked
// person's own side. Couples with a missing partner are left out.
constexpr std::string_view spouse_surnames_sql =
    "SELECT w.value, (SELECT n.surname FROM person_name n WHERE n.person_id =\n"
    "CASE WHEN r.person1_id=w.value THEN r.person2_id ELSE r.person1_id END\n"
    "ORDER BY n.preferred DESC, n.id LIMIT 1)\n"
    "FROM json_each(?1) w JOIN relationship r ON r.person1_id=w.value OR r.person2_id=w.value\n"
    "WHERE r.person1_id IS NOT NULL AND r.person2_id IS NOT NULL\n"
    "ORDER BY w.value, CASE WHEN r.person1_id=w.value THEN r.order1 ELSE r.order2 END, r.id";

// Absent text and blank text both become absent, so callers need one test only: " Ann " gives
// "Ann", and a text of spaces gives nothing.
std::optional<std::string> trimmed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view kept = core::trim_white_space(*text);
  if (kept.empty()) return std::nullopt;
  return std::string(kept);
}

// The entries being read, by person id, each with whether its first name
// has been read.
struct Gathering {
  NameIndexEntry entry;
  // A separate flag is needed because a first name whose parts are all blank leaves the entry
  // looking as if no name had been read.
  bool named = false;
};
using Gathered = std::unordered_map<std::int64_t, Gathering>;

// The ids 3 and 5 become "[3,5]", a single bound text, so the statement stays the same for any
// number of ids.
std::string id_list(std::span<const std::int64_t> ids) {
  return nlohmann::json(std::vector<std::int64_t>(ids.begin(), ids.end())).dump();
}

[[nodiscard]] std::expected<void, StoreError> read_names(TreeDocument& doc, const std::string& ids,
                                                         Gathered& gathered) {
  return for_each_row(doc, names_sql, {ids}, [&](const Row& row) -> std::expected<void, StoreError> {
    QVL_TRY(person, row.get_i64(0));
    auto at = gathered.find(person);
    // Looking up with find, not with [], keeps a name whose person was not read from creating an
    // entry without an id or sex.
    if (at == gathered.end()) return {};
    NameIndexEntry& entry = at->second.entry;
    QVL_TRY(given, row.get_optional_text(1));
    QVL_TRY(surname, row.get_optional_text(2));
    // The first row takes this branch even when its text is blank, so a later name is never moved
    // up into the main parts. Prefix, suffix and nickname are read for this row alone.
    if (!at->second.named) {
      QVL_TRY(prefix, row.get_optional_text(3));
      QVL_TRY(suffix, row.get_optional_text(4));
      QVL_TRY(nickname, row.get_optional_text(5));
      entry.given = trimmed(given);
      entry.surname = trimmed(surname);
      entry.prefix = trimmed(prefix);
      entry.suffix = trimmed(suffix);
      entry.nickname = trimmed(nickname);
      at->second.named = true;
      return {};
    }
    AlternateName alternate{trimmed(given), trimmed(surname)};
    // An alternate left with neither part after trimming would show nothing, so it is dropped.
    if (alternate.given || alternate.surname) entry.alternates.push_back(std::move(alternate));
    return {};
  });
}

// The first TITL and the first AKA or _AKA with text of each person. A
// failing read leaves them absent.
void read_title_and_aka(TreeDocument& doc, const std::string& ids, Gathered& gathered) {
  auto read = for_each_row(doc, facts_sql, {ids}, [&](const Row& row) -> std::expected<void, StoreError> {
    QVL_TRY(person, row.get_i64(0));
    QVL_TRY(tag, row.get_text_view(1));
    auto at = gathered.find(person);
    if (at == gathered.end()) return {};
    std::optional<std::string>& part = tag == "TITL" ? at->second.entry.title : at->second.entry.aka_fact;
    // A part set by an earlier row stands. A row whose text trims to nothing leaves the part
    // absent, which lets the person's next row fill it.
    if (part) return {};
    QVL_TRY(text, row.get_optional_text(2));
    part = trimmed(text);
    return {};
  });
  if (read) return;
  // Rows read before the failure may have filled some persons. Clearing them all keeps a half-read
  // page from passing for a complete one; the error itself goes no further.
  for (auto& [id, gathering] : gathered) {
    gathering.entry.title.reset();
    gathering.entry.aka_fact.reset();
  }
}

// Sets each woman's married surname from the first spouse surname with
// text, in her own couple order.
[[nodiscard]] std::expected<void, StoreError> read_married_surnames(TreeDocument& doc, Gathered& gathered) {
  std::vector<std::int64_t> women;
  // Depends on the sex having been read into the entries already. The map's arbitrary order does
  // no harm, as the statement sorts its own rows.
  for (const auto& [id, gathering] : gathered)
    if (gathering.entry.sex == "F") women.push_back(id);
  if (women.empty()) return {};
  return for_each_row(doc, spouse_surnames_sql, {id_list(women)},
                      [&](const Row& row) -> std::expected<void, StoreError> {
                        QVL_TRY(person, row.get_i64(0));
                        auto at = gathered.find(person);
                        // A spouse without a surname leaves the field absent, so the next couple
                        // is tried: spouses with no surname and then "Rossi" give "Rossi".
                        if (at == gathered.end() || at->second.entry.married_surname) return {};
                        QVL_TRY(surname, row.get_optional_text(1));
                        at->second.entry.married_surname = trimmed(surname);
                        return {};
                      });
}

}  // namespace

void write_json(json::Writer& writer, const AlternateName& name) {
  writer.begin_object();
  writer.member("given", name.given);
  writer.member("surname", name.surname);
  writer.end_object();
}

// Absent parts are passed on like the others, so how they appear in the output is left to the
// writer.
void write_json(json::Writer& writer, const NameIndexEntry& entry) {
  writer.begin_object();
  writer.member("id", entry.id);
  writer.member("sex", entry.sex);
  writer.member("given", entry.given);
  writer.member("surname", entry.surname);
  writer.member("prefix", entry.prefix);
  writer.member("suffix", entry.suffix);
  writer.member("nickname", entry.nickname);
  writer.member("title", entry.title);
  writer.member("aka_fact", entry.aka_fact);
  writer.member("alternates", entry.alternates);
  writer.member("married_surname", entry.married_surname);
  writer.end_object();
}

// The sex statement runs first because it alone creates entries, and read_married_surnames needs
// the sex. A failure there or in the names fails the whole call, while titles and akas may be lost
// without an error.
std::expected<std::vector<NameIndexEntry>, StoreError> name_index_part_rows(TreeDocument& doc,
                                                                            std::span<const std::int64_t> ids) {
  const std::string listed = id_list(ids);
  Gathered gathered;
  QVL_CHECK(for_each_row(doc, sex_sql, {listed}, [&](const Row& row) -> std::expected<void, StoreError> {
    QVL_TRY(id, row.get_i64(0));
    QVL_TRY(sex, row.get_text(1));
    Gathering& gathering = gathered[id];
    gathering.entry.id = id;
    gathering.entry.sex = std::move(sex);
    return {};
  }));
  QVL_CHECK(read_names(doc, listed, gathered));
  QVL_CHECK(read_married_surnames(doc, gathered));
  read_title_and_aka(doc, listed, gathered);
  std::vector<NameIndexEntry> entries;
  entries.reserve(ids.size());
  // The result follows the order of `ids` and skips those without a person. Copying the entry, not
  // moving it, keeps it whole for an id that is listed twice.
  for (std::int64_t id : ids)
    if (auto at = gathered.find(id); at != gathered.end()) entries.push_back(at->second.entry);
  return entries;
}

}  // namespace qvl::store
