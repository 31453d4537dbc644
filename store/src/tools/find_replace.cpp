// Find and replace. The statements are put together from the fixed field
// table below; the user's text only ever travels as the bound pattern ?1.
// LIKE folds ASCII letters only, so a case-insensitive search for a text
// with other characters reads every row and leaves the choice to the
// matcher (find_text_matches), which decides every hit in any case.
#include "qvl/store/tools/find_replace.hpp"

#include <algorithm>
#include <array>

#include <sqlite3.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/core/text_replace.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/row_list_sql.hpp"
#include "qvl/store/tools/find_replace_json.hpp"
#include "qvl/store/tools/like_pattern.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::json {

using store::tools::FindReplace;
using store::tools::ReplaceField;
using store::tools::ReplaceKey;

// write_json sends a hit's field under the name held in field_table, and a ReplaceKey is read back
// through this enumeration. The two spellings have to agree, or a hit shown to the caller cannot
// be named again in its selection.
const Enumeration<ReplaceField>& Describe<ReplaceField>::enumeration() {
  static const Enumeration<ReplaceField> e{{"given", ReplaceField::Given}, {"surname", ReplaceField::Surname},
                                           {"place", ReplaceField::Place}, {"description", ReplaceField::Description},
                                           {"note", ReplaceField::Note},   {"source_title", ReplaceField::SourceTitle}};
  return e;
}

// The list of fields has to be given because find_replace_matches searches only the fields named
// in it; an empty list finds nothing.
const Record<FindReplace>& Describe<FindReplace>::record() {
  static const Record<FindReplace> r{"FindReplace",
                                     {
                                         required<&FindReplace::find>("find"),
                                         defaulted<&FindReplace::replace>("replace"),
                                         defaulted<&FindReplace::match_case>("match_case"),
                                         defaulted<&FindReplace::whole_word>("whole_word"),
                                         required<&FindReplace::fields>("fields"),
                                     }};
  return r;
}

// A hit needs both parts to be named. Ids belong to one table, so a place and a note can both have
// id 7, and a given name and a surname from the same person_name row share their id.
const Record<ReplaceKey>& Describe<ReplaceKey>::record() {
  static const Record<ReplaceKey> r{"ReplaceKey",
                                    {
                                        required<&ReplaceKey::field>("field"),
                                        required<&ReplaceKey::id>("id"),
                                    }};
  return r;
}

}  // namespace qvl::json

namespace qvl::store::tools {

namespace {

// Where a field's text lives and how its hits describe their record.
struct FieldSpec {
  ReplaceField field;
  std::string_view name;
  std::string_view table;
  // write_hit puts the previewed text in the value column and replaces in the further ones
  // separately. The names go into the SQL as they stand, so they must be fixed identifiers.
  std::vector<std::string> columns;  // the first is the value column
  std::string_view label;
  std::string_view record;  // SQL over the row `t`
  std::string_view person;  // SQL over the row `t`
  bool stamps_update;       // the table's rows carry updated_at
};

// Gives NULL when the person row is gone; preview_sql wraps each record expression in COALESCE, so
// the hit then gets an empty record text.
constexpr std::string_view name_person_record = "(SELECT p.display_name FROM person p WHERE p.id=t.person_id)";
// A fact with tag BIRT, a fact_type named Birth and the person Ann Lee reads "Birth — Ann Lee";
// without a fact_type row the tag itself stands there. A target kind other than person is looked
// up as a relationship, whose two partners are joined with " & ".
constexpr std::string_view fact_record =
    "COALESCE((SELECT ft.name FROM fact_type ft WHERE ft.tag=t.tag), t.tag) || ' \u2014 ' || COALESCE("
    "CASE WHEN t.target_kind='person' THEN (SELECT p.display_name FROM person p WHERE p.id=t.target_id) "
    "ELSE (SELECT group_concat(p.display_name, ' & ') FROM relationship r "
    "JOIN person p ON p.id IN (r.person1_id, r.person2_id) WHERE r.id=t.target_id) END, '')";
// A note on a fact names a person only when that fact belongs to a person; for other facts the
// text ends after the dash. A kind other than person and fact falls to the last branch.
constexpr std::string_view note_record =
    "CASE t.target_kind "
    "WHEN 'person' THEN 'Note \u2014 ' || COALESCE((SELECT p.display_name FROM person p WHERE p.id=t.target_id), '') "
    "WHEN 'fact' THEN 'Fact note \u2014 ' || COALESCE((SELECT p.display_name FROM fact f "
    "JOIN person p ON p.id=f.target_id WHERE f.id=t.target_id AND f.target_kind='person'), '') "
    "ELSE 'Relationship note' END";
// The CASE has no ELSE, so it gives NULL for other targets. A note on a person's fact therefore
// has no person id, even though its record text names the person.
constexpr std::string_view targeted_person = "CASE WHEN t.target_kind='person' THEN t.target_id END";

// The position of each entry must equal the numeric value of its ReplaceField, because spec_of
// uses that value as the index. The order here is also the order in which the fields' hits are
// listed. A new field needs an entry here, a name in the enumeration above and a case in
// apply_find_replace.
const std::array<FieldSpec, 6>& field_table() {
  static const std::array<FieldSpec, 6> table = {{
      {ReplaceField::Given, "given", "person_name", {"given"}, "Given name", name_person_record, "t.person_id", false},
      {ReplaceField::Surname,
       "surname",
       "person_name",
       {"surname"},
       "Surname",
       name_person_record,
       "t.person_id",
       false},
      {ReplaceField::Place, "place", "place", {"name", "display_name"}, "Place", "t.name", "NULL", false},
      {ReplaceField::Description,
       "description",
       "fact",
       {"description"},
       "Fact description",
       fact_record,
       targeted_person,
       true},
      {ReplaceField::Note, "note", "note", {"text"}, "Note", note_record, targeted_person, true},
      {ReplaceField::SourceTitle, "source_title", "master_source", {"title"}, "Source title", "t.title", "NULL", true},
  }};
  return table;
}

const FieldSpec& spec_of(ReplaceField field) { return field_table()[static_cast<std::size_t>(field)]; }

// The cast matters where char is signed: a byte such as 0xC3 would be negative there and would
// pass as smaller than 0x80.
bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Gives nothing when the value has no match. The preview and the further columns in write_hit both
// go through here, so the same case and whole-word rules hold for both.
std::optional<std::string> replaced(std::string_view value, const FindReplace& request) {
  return core::find_text_matches(value, request.find, request.replace, request.match_case, request.whole_word);
}

// Builds the query that fetches candidates for one field; its select list is read by position in
// find_replace_matches. With LIKE, the conditions of all the columns share the one parameter ?1.
std::string preview_sql(const FieldSpec& spec, bool use_like) {
  std::string condition;
  if (use_like) {
    std::vector<std::string> parts;
    for (const std::string& column : spec.columns) parts.push_back(like_condition("t." + column, 1));
    condition = join_texts(parts, " OR ");
  } else {
    // True for every row, since the pattern is never NULL. It keeps ?1 in the statement, so the
    // caller can bind the pattern in both forms.
    condition = "?1 IS NOT NULL";
  }
  return fmt::format("SELECT t.id, t.{}, COALESCE({}, ''), {} FROM {} t\nWHERE {} ORDER BY t.id", spec.columns[0],
                     spec.record, spec.person, spec.table, condition);
}

// Compares with SQLite's extended code, so other constraint failures, such as NOT NULL or a
// foreign key, do not count.
bool is_unique_violation(const StoreError& error) {
  return error.is_sql() && error.sql_error().kind == SqlError::Kind::SqliteFailure &&
         error.sql_error().code == SQLITE_CONSTRAINT_UNIQUE;
}

// Table and column names cannot be bound as parameters, so they are formatted in from the field
// table, while the id and the text are bound as ?1 and ?2.
[[nodiscard]] std::expected<void, StoreError> write_column(TreeDocument& doc, const FieldSpec& spec,
                                                           std::string_view column, std::int64_t id,
                                                           std::string_view text) {
  auto written = execute_sql(doc, fmt::format("UPDATE {} SET {}=?2 WHERE id=?1", spec.table, column), {id, text});
  if (written) return {};
  // Only a clash on a place's name gets the advice to merge; every other failure goes on to the
  // caller unchanged.
  if (spec.field == ReplaceField::Place && column == "name" && is_unique_violation(written.error()))
    return std::unexpected(StoreError::message(fmt::format(
        "A place named \u201c{}\u201d already exists. Merge the two places in the Places workspace instead.", text)));
  return std::unexpected(std::move(written).error());
}

// Writes one hit. The value column takes the text already worked out in the preview; any further
// column, such as a place's display_name, is read now and gets its own replacement, as its text
// may differ from the value column.
[[nodiscard]] std::expected<void, StoreError> write_hit(TreeDocument& doc, const ReplaceHit& hit,
                                                        const FindReplace& request) {
  const FieldSpec& spec = spec_of(hit.field);
  QVL_CHECK(write_column(doc, spec, spec.columns[0], hit.id, hit.after));
  for (std::size_t i = 1; i < spec.columns.size(); ++i) {
    const std::string& column = spec.columns[i];
    QVL_TRY(current,
            query_optional_text(doc, fmt::format("SELECT {} FROM {} WHERE id=?1", column, spec.table), {hit.id}));
    if (!current) continue;  // no row, or a NULL value: nothing to replace
    // A column without a match is left as it is, with no UPDATE run for it.
    if (auto changed = replaced(*current, request)) QVL_CHECK(write_column(doc, spec, column, hit.id, *changed));
  }
  if (spec.stamps_update)
    QVL_CHECK(
        execute_sql(doc, fmt::format("UPDATE {} SET updated_at=datetime('now') WHERE id=?1", spec.table), {hit.id}));
  return {};
}

// Field and id must both agree; the id alone could pick a row of another table or the other half
// of the same name.
bool chosen(const ReplaceHit& hit, const std::vector<ReplaceKey>& keys) {
  return std::any_of(keys.begin(), keys.end(),
                     [&](const ReplaceKey& key) { return key.field == hit.field && key.id == hit.id; });
}

}  // namespace

std::string_view replace_field_name(ReplaceField field) { return spec_of(field).name; }

// Reads only and changes nothing. Hits come in field table order and by row id within a field, and
// each already holds its text after the replacement.
std::expected<std::vector<ReplaceHit>, StoreError> find_replace_matches(TreeDocument& doc, const FindReplace& request) {
  std::vector<ReplaceHit> hits;
  // An empty text is contained in every value, so it is answered with no hits before a pattern is
  // built.
  if (request.find.empty()) return hits;
  const std::string pattern = like_contains_pattern(request.find);
  // LIKE may return too many rows but must not miss one. An exact-case match also matches under
  // LIKE, whatever its letters. Ignoring case, a search for "é" would miss "É", so that one reads
  // the whole table.
  const bool use_like = request.match_case || is_ascii(request.find);
  for (const FieldSpec& spec : field_table()) {
    // The loop runs over the table and not the request, so a field named twice is still searched
    // once.
    if (std::find(request.fields.begin(), request.fields.end(), spec.field) == request.fields.end()) continue;
    QVL_TRY(rows, collect_rows<ReplaceHit>(
                      doc, preview_sql(spec, use_like), {pattern},
                      [&](const Row& row) -> std::expected<ReplaceHit, StoreError> {
                        ReplaceHit hit;
                        hit.field = spec.field;
                        hit.field_label = std::string(spec.label);
                        // The column numbers follow the select list of preview_sql: id, value
                        // column, record text, person id.
                        QVL_TRY(id, row.get_i64(0));
                        QVL_TRY(value, row.get_optional_text(1));
                        QVL_TRY(record, row.get_text(2));
                        QVL_TRY(person, row.get_optional_i64(3));
                        hit.id = id;
                        // A NULL value becomes an empty text, which cannot contain the search
                        // text, so the row drops out in the loop below.
                        hit.before = value.value_or("");
                        hit.record = std::move(record);
                        hit.person_id = person;
                        return hit;
                      },
                      StatementSource::Plain));
    for (ReplaceHit& hit : rows) {
      // The matcher looks at the value column alone, and a row that LIKE let through can still be
      // refused here, for instance by the whole-word rule.
      auto after = replaced(hit.before, request);
      if (!after) continue;
      hit.after = std::move(*after);
      hits.push_back(std::move(hit));
    }
  }
  return hits;
}

// Runs the search again instead of taking texts from the caller, so the keys only choose among the
// matches of this moment, and a key whose row no longer matches is ignored. Without a key list
// every hit is applied; with an empty one none is.
std::expected<std::uint64_t, StoreError> apply_find_replace(TreeDocument& doc, const FindReplace& request,
                                                            const std::optional<std::vector<ReplaceKey>>& only) {
  QVL_TRY(preview, find_replace_matches(doc, request));
  std::vector<ReplaceHit> hits;
  for (ReplaceHit& hit : preview)
    if (!only || chosen(hit, *only)) hits.push_back(std::move(hit));
  // Returns before the workspace edit, so an apply that changes nothing runs no edit.
  if (hits.empty()) return 0;

  FindReplaceIds ids;
  for (const ReplaceHit& hit : hits) {
    switch (hit.field) {
      case ReplaceField::Given:
      // Both name fields live in person_name, so a row with hits in both, say id 12, is pushed
      // twice; the sorting below leaves it once.
      case ReplaceField::Surname: ids.person_names.push_back(hit.id); break;
      case ReplaceField::Place: ids.places.push_back(hit.id); break;
      case ReplaceField::Description: ids.facts.push_back(hit.id); break;
      case ReplaceField::Note: ids.notes.push_back(hit.id); break;
      case ReplaceField::SourceTitle: ids.sources.push_back(hit.id); break;
    }
  }
  ids.person_names = sorted_unique_ids(std::move(ids.person_names));
  ids.places = sorted_unique_ids(std::move(ids.places));
  ids.facts = sorted_unique_ids(std::move(ids.facts));
  ids.notes = sorted_unique_ids(std::move(ids.notes));
  ids.sources = sorted_unique_ids(std::move(ids.sources));
  // The persons whose display names may change. This list only widens the
  // refresh and the snapshot; when it cannot be read the apply goes on.
  const std::string name_list = nlohmann::json(ids.person_names).dump();
  // The ids travel as one bound JSON array, such as [12,15], which json_each turns back into rows.
  // DISTINCT is needed because one person can have several of the names.
  auto persons = collect_rows_lenient<std::int64_t>(
      doc, "SELECT DISTINCT person_id FROM person_name WHERE id IN (SELECT value FROM json_each(?1))", {name_list},
      [](const Row& row) { return row.get_i64(0); });
  if (persons) ids.persons = std::move(*persons);

  const std::string label = fmt::format("Replace \u201c{}\u201d with \u201c{}\u201d", request.find, request.replace);
  return find_replace_edit(doc, label, hits, request, ids);
}

// The ids must cover every row that the hits write and every person refreshed, because the
// snapshot scope is built from them alone and not from the hits.
std::expected<std::uint64_t, StoreError> find_replace_edit(TreeDocument& doc, std::string_view label,
                                                           const std::vector<ReplaceHit>& hits,
                                                           const FindReplace& request, const FindReplaceIds& ids) {
  auto scope = [&ids](TreeDocument& d) { return snapshot_find_replace_rows(d, ids); };
  return run_workspace_edit(doc, label, scope, [&](TreeDocument& d) -> std::expected<std::uint64_t, StoreError> {
    for (const ReplaceHit& hit : hits) QVL_CHECK(write_hit(d, hit, request));
    // Runs after all the hits are written, so each summary is worked out from the final names,
    // even when several names of one person change.
    for (std::int64_t person : ids.persons) QVL_CHECK(refresh_person_summary(d, person));
    // Counts hits and not rows: a given name and a surname changed in the same person_name row
    // count as two.
    return hits.size();
  });
}

void write_json(json::Writer& writer, const ReplaceHit& hit) {
  writer.begin_object();
  writer.member("field", replace_field_name(hit.field));
  writer.member("field_label", hit.field_label);
  writer.member("id", hit.id);
  writer.member("record", hit.record);
  writer.member("person_id", hit.person_id);
  writer.member("before", hit.before);
  writer.member("after", hit.after);
  writer.end_object();
}

}  // namespace qvl::store::tools
