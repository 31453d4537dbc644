// The report snapshot. The reference-number maps and the living set are
// fetched once and looked up by id; the persons' rows and the couples'
// facts are read for the whole tree at once, and the persons are written
// straight from those rows. Masking replaces names only: a report
// that must also hide a living person's facts and notes does so in the
// front end.
#include "qvl/store/tools/report_snapshot.hpp"

#include <map>
#include <string_view>

#include "qvl/base/expected_try.hpp"
#include "tools/report_rows.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/people/living_test.hpp"
#include "qvl/store/people/privatize.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/facts/facts_of_kind.hpp"
#include "qvl/store/sources/templates/reference_numbers.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store::tools {

namespace {

using Failure = std::unexpected<std::string>;
using NumberMap = std::map<std::int64_t, std::string>;

// Gives a copy, so the map can be asked again; an id without a number gives nullopt, which is no
// failure.
std::optional<std::string> number_of(const NumberMap& numbers, std::int64_t id) {
  auto found = numbers.find(id);
  if (found == numbers.end()) return std::nullopt;
  return found->second;
}

[[nodiscard]] std::expected<NumberMap, std::string> numbers_of(TreeDocument& doc, core::TargetKind kind) {
  auto numbers = templates::reference_numbers_of_kind(doc, kind);
  if (!numbers) return Failure(format_store_error(numbers.error()));
  return std::move(*numbers);
}

}  // namespace

// The first failing read ends the build with its text, and the partly filled snapshot is dropped.
// Persons must be loaded before their numbers are set and their names masked, since both steps
// change the loaded table. Couples, citations and parent links hold record ids and no person
// names, so masking need not touch them.
std::expected<ReportSnapshot, std::string> build_report_snapshot(TreeDocument& doc, SideReads* side,
                                                                 std::span<const SideReads::Part> beside) {
  QVL_TRY(person_numbers, numbers_of(doc, core::TargetKind::Person));
  QVL_TRY(couple_numbers, numbers_of(doc, core::TargetKind::Relationship));

  ReportSnapshot snapshot;
  auto people = PersonDetailTable::load(doc, side, beside);
  if (!people) return Failure(format_store_error(people.error()));
  snapshot.people = std::move(*people);
  // Numbers are set by position in the table but looked up by person id, so id(index) links the
  // two.
  for (std::size_t index = 0; index < snapshot.people.size(); ++index)
    snapshot.people.set_auto_reference(index, number_of(person_numbers, snapshot.people.id(index)));

  auto living = living_person_ids(doc);
  if (!living) return Failure(format_store_error(living.error()));
  // Two layers are opened here: the outer one says whether the read worked, the inner one whether
  // there is a set at all. Without a set the names stay as loaded.
  if (*living) mask_living_in_report(snapshot.people, **living);

  // Other relationship types are left out by the WHERE clause. The mapper reads columns by
  // position, so a change to the SELECT list must be matched by the indexes below.
  QVL_TRY(couples, read_report_rows<SnapshotCouple>(
                       doc,
                       "SELECT id, person1_id, person2_id, status, nature, private FROM relationship "
                       "WHERE rel_type='couple' ORDER BY id",
                       [](const Row& row) -> std::expected<SnapshotCouple, StoreError> {
                         QVL_TRY(id, row.get_i64(0));
                         // Either partner may be NULL, so a couple with one known person is still
                         // reported.
                         QVL_TRY(person1, row.get_optional_i64(1));
                         QVL_TRY(person2, row.get_optional_i64(2));
                         QVL_TRY(status, row.get_text(3));
                         QVL_TRY(nature, row.get_text(4));
                         QVL_TRY(is_private, row.get_bool(5));
                         // The facts and the reference number start empty; the loop below fills
                         // them in.
                         return SnapshotCouple{id,         person1, person2,     std::move(status), std::move(nature),
                                               is_private, {},      std::nullopt};
                       }));
  // One read covers the facts of all relationships; those whose relationship is not among the
  // couples are simply not picked up.
  auto couple_facts = facts_of_kind(doc, core::TargetKind::Relationship);
  if (!couple_facts) return Failure(format_store_error(couple_facts.error()));
  for (SnapshotCouple& couple : couples) {
    // A couple without facts has no entry and keeps its empty list. The move empties the map's
    // entry, so it can serve one couple only.
    if (auto facts = couple_facts->find(couple.id); facts != couple_facts->end())
      couple.facts = std::move(facts->second);
    couple.auto_reference = number_of(couple_numbers, couple.id);
  }
  snapshot.couples = std::move(couples);

  // A fact with two citations gives two neighbouring rows, ordered by citation id. The LEFT JOIN
  // keeps a citation whose master source is not found, with no title; a plain join would lose it
  // and its page.
  QVL_TRY(citations, read_report_rows<FactSourceRow>(
                         doc,
                         "SELECT l.target_id, ms.title, c.page_number, l.certainty FROM citation_link l "
                         "JOIN citation c ON c.id = l.citation_id LEFT JOIN master_source ms ON ms.id = "
                         "c.master_source_id WHERE l.target_kind = 'fact' ORDER BY l.target_id, c.id",
                         [](const Row& row) -> std::expected<FactSourceRow, StoreError> {
                           QVL_TRY(fact_id, row.get_i64(0));
                           QVL_TRY(source, row.get_optional_text(1));
                           QVL_TRY(page, row.get_optional_text(2));
                           QVL_TRY(certainty, row.get_optional_i64(3));
                           // An unset certainty becomes 0, so the report cannot tell it from a
                           // stored 0.
                           return FactSourceRow{fact_id, std::move(source), std::move(page), certainty.value_or(0)};
                         }));
  snapshot.citations = std::move(citations);

  // Rows with preferred 0 or NULL are left out. Nothing here limits a child to one row: two
  // preferred links give two, in order of link id.
  QVL_TRY(links, read_report_rows<SnapshotChildLink>(
                     doc, "SELECT child_id, relationship_id FROM child_link WHERE preferred <> 0 ORDER BY child_id, id",
                     [](const Row& row) -> std::expected<SnapshotChildLink, StoreError> {
                       QVL_TRY(child, row.get_i64(0));
                       QVL_TRY(relationship, row.get_i64(1));
                       return SnapshotChildLink{child, relationship};
                     }));
  snapshot.preferred_parents = std::move(links);
  return snapshot;
}

// The result holds just the persons found both in the table and in the set. Each placeholder is
// worked out from the person's present names, so this must run before they are replaced.
std::unordered_map<std::int64_t, core::PersonName> living_placeholder_names(
    const PersonDetailTable& people, const std::unordered_set<std::int64_t>& living) {
  std::unordered_map<std::int64_t, core::PersonName> placeholders;
  if (living.empty()) return placeholders;
  for (std::size_t index = 0; index < people.size(); ++index)
    if (living.contains(people.id(index)))
      placeholders.emplace(people.id(index), living_display_name(people.names(index)));
  return placeholders;
}

// The whole placeholder map is built before replace_names starts, so no placeholder is derived
// from a name already replaced.
void mask_living_in_report(PersonDetailTable& people, const std::unordered_set<std::int64_t>& living) {
  people.replace_names(living_placeholder_names(people, living));
}

namespace {

// The fixed part of each record's text: its keys, punctuation, numbers,
// flags and short enumeration words, rounded up. Only the buffer's first
// size depends on them; the text is the same whatever they are.
constexpr std::size_t couple_share = 160;
constexpr std::size_t citation_share = 70;
constexpr std::size_t child_link_share = 40;

std::size_t length_of(const std::optional<std::string>& text) { return text ? text->size() : 0; }

}  // namespace

// An estimate for the buffer's first size. A couple with a status of 7 bytes, a nature of 6, no
// reference number and no facts adds 160 + 7 + 6 = 173; ten parent links add 400. Escaped
// characters can make the real text longer.
std::size_t json_size_hint(const ReportSnapshot& snapshot) {
  std::size_t bytes = 64 + json_size_hint(snapshot.people);
  for (const SnapshotCouple& couple : snapshot.couples) {
    bytes += couple_share + couple.status.size() + couple.nature.size() + length_of(couple.auto_reference);
    for (const FactView& fact : couple.facts) bytes += json_size_hint(fact);
  }
  for (const FactSourceRow& row : snapshot.citations)
    bytes += citation_share + length_of(row.source) + length_of(row.page);
  return bytes + snapshot.preferred_parents.size() * child_link_share;
}

// The key is "private" while the member is is_private, because private is a C++ keyword. The keys
// are the format the reader of the report depends on; renaming a member must not change them.
void write_json(json::Writer& writer, const SnapshotCouple& couple) {
  writer.begin_object();
  writer.member("id", couple.id);
  writer.member("person1_id", couple.person1_id);
  writer.member("person2_id", couple.person2_id);
  writer.member("status", couple.status);
  writer.member("nature", couple.nature);
  writer.member("private", couple.is_private);
  writer.member("facts", couple.facts);
  writer.member("auto_reference", couple.auto_reference);
  writer.end_object();
}

// One object per citation of a fact, so the same fact_id may occur in several.
void write_json(json::Writer& writer, const FactSourceRow& row) {
  writer.begin_object();
  writer.member("fact_id", row.fact_id);
  writer.member("source", row.source);
  writer.member("page", row.page);
  writer.member("certainty", row.certainty);
  writer.end_object();
}

void write_json(json::Writer& writer, const SnapshotChildLink& link) {
  writer.begin_object();
  writer.member("child_id", link.child_id);
  writer.member("relationship_id", link.relationship_id);
  writer.end_object();
}

// The couples and citations point to other records by id alone; a reader joins them to the people
// and facts by those ids.
void write_json(json::Writer& writer, const ReportSnapshot& snapshot) {
  writer.begin_object();
  writer.member("people", snapshot.people);
  writer.member("couples", snapshot.couples);
  writer.member("citations", snapshot.citations);
  writer.member("preferred_parents", snapshot.preferred_parents);
  writer.end_object();
}

}  // namespace qvl::store::tools
