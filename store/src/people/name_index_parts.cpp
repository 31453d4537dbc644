// Name-index parts. The four statements are prepared once per call and
// run per person, so a long list of ids costs a handful of indexed lookups
// each. "First" is always the first row in the statement's own order.
#include "qvl/store/people/name_index_parts.hpp"

#include "qvl/base/expected_try.hpp"
#include "qvl/core/person_name.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/sqlite.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

namespace {

constexpr std::string_view sex_sql = "SELECT sex FROM person WHERE id=?1";
constexpr std::string_view names_sql =
    "SELECT given, surname, prefix, suffix, nickname, kind, surname_prefix FROM person_name\n"
    "WHERE person_id=?1 ORDER BY preferred DESC, (kind='primary') DESC, id";
constexpr std::string_view fact_sql =
    "SELECT description FROM fact WHERE target_kind='person' AND target_id=?1 AND tag IN (SELECT value FROM "
    "json_each(?2)) AND TRIM(COALESCE(description,'')) <> '' ORDER BY preferred DESC, id LIMIT 1";
constexpr std::string_view spouse_surnames_sql =
    "SELECT (SELECT n.surname FROM person_name n WHERE n.person_id =\n"
    "CASE WHEN r.person1_id=?1 THEN r.person2_id ELSE r.person1_id END\n"
    "ORDER BY n.preferred DESC, n.id LIMIT 1)\n"
    "FROM relationship r\n"
    "WHERE r.person1_id IS NOT NULL AND r.person2_id IS NOT NULL AND (r.person1_id=?1 OR r.person2_id=?1)\n"
    "ORDER BY CASE WHEN r.person1_id=?1 THEN r.order1 ELSE r.order2 END, r.id";

std::optional<std::string> trimmed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view kept = core::trim_white_space(*text);
  if (kept.empty()) return std::nullopt;
  return std::string(kept);
}

// Binds `args` for a new run. The previous run's outcome was handled (or
// deliberately dropped) when it was stepped, so the reset's echo of it is
// not looked at.
template <class... Args>
[[nodiscard]] std::expected<void, StoreError> rerun(Statement& statement, const Args&... args) {
  (void)statement.reset();
  return statement.bind(args...);
}

// The first fact description of one of `tags_json`'s tags; absent when
// there is none or the read fails.
std::optional<std::string> first_fact_text(Statement& facts, std::int64_t person, std::string_view tags_json) {
  if (!rerun(facts, person, tags_json)) return std::nullopt;
  auto more = facts.step();
  if (!more || !*more) return std::nullopt;
  auto text = facts.row().get_optional_text(0);
  if (!text) return std::nullopt;
  return trimmed(*text);
}

[[nodiscard]] std::expected<void, StoreError> read_names(Statement& names, NameIndexEntry& entry) {
  QVL_CHECK(rerun(names, entry.id));
  bool first = true;
  return for_each_row(names, [&](const Row& row) -> std::expected<void, StoreError> {
    QVL_TRY(given, row.get_optional_text(0));
    QVL_TRY(surname, row.get_optional_text(1));
    if (first) {
      QVL_TRY(prefix, row.get_optional_text(2));
      QVL_TRY(suffix, row.get_optional_text(3));
      QVL_TRY(nickname, row.get_optional_text(4));
      QVL_TRY(particle, row.get_optional_text(6));
      entry.given = trimmed(given);
      entry.surname = trimmed(surname);
      core::PersonName shown;
      shown.surname = entry.surname;
      shown.surname_prefix = std::move(particle);
      if (auto applied = core::applied_surname_prefix(shown)) entry.surname_prefix = std::string(*applied);
      entry.prefix = trimmed(prefix);
      entry.suffix = trimmed(suffix);
      entry.nickname = trimmed(nickname);
      first = false;
      return {};
    }
    AlternateName alternate{trimmed(given), trimmed(surname)};
    if (alternate.given || alternate.surname) entry.alternates.push_back(std::move(alternate));
    return {};
  });
}

// Sets the entry's married surname from the first spouse surname with
// text, in the woman's own couple order.
[[nodiscard]] std::expected<void, StoreError> read_married_surname(Statement& spouses, NameIndexEntry& entry) {
  QVL_CHECK(rerun(spouses, entry.id));
  return for_each_row(spouses, [&](const Row& row) -> std::expected<RowFlow, StoreError> {
    QVL_TRY(surname, row.get_optional_text(0));
    entry.married_surname = trimmed(surname);
    return entry.married_surname ? RowFlow::Stop : RowFlow::Next;
  });
}

}  // namespace

void write_json(json::Writer& writer, const AlternateName& name) {
  writer.begin_object();
  writer.member("given", name.given);
  writer.member("surname", name.surname);
  writer.end_object();
}

void write_json(json::Writer& writer, const NameIndexEntry& entry) {
  writer.begin_object();
  writer.member("id", entry.id);
  writer.member("sex", entry.sex);
  writer.member("given", entry.given);
  writer.member("surname", entry.surname);
  if (entry.surname_prefix) writer.member("surname_prefix", *entry.surname_prefix);
  writer.member("prefix", entry.prefix);
  writer.member("suffix", entry.suffix);
  writer.member("nickname", entry.nickname);
  writer.member("title", entry.title);
  writer.member("aka_fact", entry.aka_fact);
  writer.member("alternates", entry.alternates);
  writer.member("married_surname", entry.married_surname);
  writer.end_object();
}

std::expected<std::vector<NameIndexEntry>, StoreError> name_index_part_rows(TreeDocument& doc,
                                                                            std::span<const std::int64_t> ids) {
  QVL_TRY(sexes, prepare_statement(doc, sex_sql));
  QVL_TRY(names, prepare_statement(doc, names_sql));
  QVL_TRY(facts, prepare_statement(doc, fact_sql));
  QVL_TRY(spouses, prepare_statement(doc, spouse_surnames_sql));
  std::vector<NameIndexEntry> entries;
  for (std::int64_t id : ids) {
    if (!rerun(sexes, id)) continue;
    auto found = sexes.step();
    if (!found || !*found) continue;
    auto sex = sexes.row().get_text(0);
    if (!sex) continue;
    NameIndexEntry entry;
    entry.id = id;
    entry.sex = std::move(*sex);
    QVL_CHECK(read_names(names, entry));
    if (entry.sex == "F") QVL_CHECK(read_married_surname(spouses, entry));
    entry.title = first_fact_text(facts, id, R"(["TITL"])");
    entry.aka_fact = first_fact_text(facts, id, R"(["AKA","_AKA"])");
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace qvl::store
