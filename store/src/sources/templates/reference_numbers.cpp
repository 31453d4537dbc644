// Automatic reference numbers: reading and saving the options, handing out
// numbers and reading them back. The statements splice only the two fixed
// table names, never input.
#include "qvl/store/sources/templates/reference_numbers.hpp"

#include <string_view>

#include "qvl/base/expected_try.hpp"
#include "qvl/store/people/privatize.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/schema/setting.hpp"
#include "qvl/store/db/transaction.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store::templates {

namespace {

constexpr std::string_view options_setting = "references";

//! What numbering needs to know of one numbered kind.
struct NumberedKind {
  std::string_view text;        //!< `target_kind` text, also the record table
  std::string_view tag;         //!< tag of the manual ID fact that hides a number
  std::string_view assign_sql;  //!< the statement that hands out missing numbers
};

constexpr NumberedKind person_kind{
    "person", "REFN",
    "INSERT INTO auto_reference(target_kind, target_id, number)\n"
    "    SELECT ?1, t.id, ?3 + ROW_NUMBER() OVER (ORDER BY t.id)\n"
    "    FROM person t\n"
    "    WHERE NOT EXISTS (SELECT 1 FROM auto_reference a WHERE a.target_kind=?1 AND a.target_id=t.id)\n"
    "    AND NOT EXISTS (SELECT 1 FROM fact f WHERE f.target_kind=?1 AND f.target_id=t.id AND f.tag=?2)"};

constexpr NumberedKind relationship_kind{
    "relationship", "REFNU",
    "INSERT INTO auto_reference(target_kind, target_id, number)\n"
    "    SELECT ?1, t.id, ?3 + ROW_NUMBER() OVER (ORDER BY t.id)\n"
    "    FROM relationship t\n"
    "    WHERE NOT EXISTS (SELECT 1 FROM auto_reference a WHERE a.target_kind=?1 AND a.target_id=t.id)\n"
    "    AND NOT EXISTS (SELECT 1 FROM fact f WHERE f.target_kind=?1 AND f.target_id=t.id AND f.tag=?2)"};

const NumberedKind* numbered_kind(core::TargetKind kind) {
  switch (kind) {
    case core::TargetKind::Person: return &person_kind;
    case core::TargetKind::Relationship: return &relationship_kind;
    default: return nullptr;
  }
}

const core::RefScheme& scheme_of(const core::ReferenceOptions& options, core::TargetKind kind) {
  return kind == core::TargetKind::Person ? options.individual : options.relationship;
}

[[nodiscard]] std::expected<void, StoreError> assign_numbers(TreeDocument& doc, const NumberedKind& kind) {
  QVL_TRY(highest,
          query_integer(doc, "SELECT COALESCE(MAX(number), 0) FROM auto_reference WHERE target_kind=?1", {kind.text}));
  QVL_CHECK(execute_sql(doc, kind.assign_sql, {kind.text, kind.tag, highest}));
  return {};
}

// The numbering of one kind as the options set it: numbers handed out while
// it is on, all of them removed once it is off.
[[nodiscard]] std::expected<void, StoreError> apply_scheme(TreeDocument& doc, const NumberedKind& kind,
                                                           const core::RefScheme& scheme) {
  if (scheme.enabled) return assign_numbers(doc, kind);
  QVL_CHECK(execute_sql(doc, "DELETE FROM auto_reference WHERE target_kind=?1", {kind.text}));
  return {};
}

// The scheme of `kind` when its numbers are shown; numbers missing records
// first, since every read hands them out.
[[nodiscard]] std::expected<std::optional<core::RefScheme>, StoreError> shown_scheme(TreeDocument& doc,
                                                                                     const NumberedKind& kind,
                                                                                     core::TargetKind target) {
  QVL_TRY(options, reference_options_of(doc));
  const core::RefScheme& scheme = scheme_of(options, target);
  if (!scheme.enabled) return std::nullopt;
  // A privatized tree refuses every write; its reads show the numbers given
  // out before, and records without one get theirs once the mode is off.
  if (!is_privatized(doc)) QVL_CHECK(assign_numbers(doc, kind));
  return scheme;
}

}  // namespace

std::expected<core::ReferenceOptions, StoreError> reference_options_of(TreeDocument& doc) {
  QVL_TRY(stored, query_optional_text(doc, "SELECT value FROM setting WHERE name=?1", {options_setting}));
  if (!stored) return core::ReferenceOptions{};
  // Options that cannot be read show no numbers until they are saved again.
  auto options = core::parse_reference_options_json(*stored);
  if (!options) return core::ReferenceOptions{};
  return *options;
}

std::expected<void, StoreError> store_reference_options(TreeDocument& doc, const core::ReferenceOptions& options) {
  const std::string text = core::serialize_reference_options(options);
  QVL_TRY(frame, Transaction::savepoint(doc, "references_options"));
  QVL_CHECK(upsert_setting(doc, options_setting, text));
  QVL_CHECK(apply_scheme(doc, person_kind, options.individual));
  QVL_CHECK(apply_scheme(doc, relationship_kind, options.relationship));
  return frame.commit();
}

std::expected<void, StoreError> assign_reference_numbers(TreeDocument& doc, core::TargetKind kind) {
  const NumberedKind* numbered = numbered_kind(kind);
  if (numbered == nullptr) return {};
  return assign_numbers(doc, *numbered);
}

std::expected<std::optional<std::string>, StoreError> reference_number_of(TreeDocument& doc, std::int64_t record_id,
                                                                          core::TargetKind kind) {
  const NumberedKind* numbered = numbered_kind(kind);
  if (numbered == nullptr) return std::nullopt;
  QVL_TRY(scheme, shown_scheme(doc, *numbered, kind));
  if (!scheme) return std::nullopt;
  QVL_TRY(number, query_first_row<std::int64_t>(
                      doc,
                      "SELECT a.number FROM auto_reference a\n"
                      "WHERE a.target_kind=?1 AND a.target_id=?2\n"
                      "AND NOT EXISTS (SELECT 1 FROM fact f WHERE f.target_kind=?1 AND f.target_id=?2 AND f.tag=?3)",
                      {numbered->text, record_id, numbered->tag}, [](const Row& row) { return row.get_i64(0); }));
  if (!number) return std::nullopt;
  return core::reference_number_text(*scheme, *number);
}

std::expected<std::map<std::int64_t, std::string>, StoreError> reference_numbers_of_kind(TreeDocument& doc,
                                                                                         core::TargetKind kind) {
  std::map<std::int64_t, std::string> numbers;
  const NumberedKind* numbered = numbered_kind(kind);
  if (numbered == nullptr) return numbers;
  QVL_TRY(scheme, shown_scheme(doc, *numbered, kind));
  if (!scheme) return numbers;
  struct Numbered {
    std::int64_t id;
    std::int64_t number;
  };
  QVL_TRY(rows, collect_rows<Numbered>(
                    doc,
                    "SELECT a.target_id, a.number FROM auto_reference a\n"
                    "WHERE a.target_kind=?1\n"
                    "AND NOT EXISTS (SELECT 1 FROM fact f WHERE f.target_kind=?1 AND f.target_id=a.target_id "
                    "AND f.tag=?2)",
                    {numbered->text, numbered->tag}, [](const Row& row) -> std::expected<Numbered, StoreError> {
                      QVL_TRY(id, row.get_i64(0));
                      QVL_TRY(number, row.get_i64(1));
                      return Numbered{id, number};
                    }));
  for (const Numbered& row : rows) numbers[row.id] = core::reference_number_text(*scheme, row.number);
  return numbers;
}

}  // namespace qvl::store::templates
