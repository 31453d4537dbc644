// Saving and deleting custom source templates. Validation runs before the
// edit frame opens, so a refused template writes nothing at all; inside the
// frame every failure rolls the template, its fields and the linked
// sources' values back together.
#include "qvl/store/sources/templates/custom_templates.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/template_rendering.hpp"
#include "qvl/core/template_value_map.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/sources/templates/citation_texts.hpp"
#include "qvl/store/sources/templates/source_template_records.hpp"
#include "qvl/store/sources/templates/template_links.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store::templates {

namespace {

// Label handed to run_workspace_edit by way of save_template_edit; delete_label plays the same
// part for deletion.
constexpr std::string_view save_label = "Save source template";
constexpr std::string_view delete_label = "Delete source template";

// Every source linked to the template named by ?1.
constexpr std::string_view linked_sources_clause =
    "master_source_id IN (SELECT l.master_source_id FROM source_template_link l JOIN source_template t ON "
    "t.id=l.template_id WHERE t.template_id=?1)";

// Spells out the ASCII ranges instead of calling std::isalnum, so the result does not depend on
// the locale and a negative char is no special case. Each byte of a non-ASCII letter fails.
bool is_key_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Checks each field in list order and stops at the first bad one; an empty list passes. Keys are
// compared exactly, so "Page" and "page" count as two different keys. The set holds views into the
// fields' own keys, which outlive it.
bool fields_are_valid(const std::vector<core::TemplateField>& fields) {
  std::set<std::string_view> seen;
  for (const core::TemplateField& field : fields) {
    // The separate empty check is needed because std::all_of returns true for an empty range.
    if (field.key.empty() || !std::all_of(field.key.begin(), field.key.end(), is_key_character)) return false;
    if (core::is_blank_value(field.label)) return false;
    if (!seen.insert(field.key).second) return false;
  }
  return true;
}

bool is_known_placeholder(const std::vector<core::TemplateField>& fields, std::string_view name) {
  // Makes "{}" and a lone "{" at the end of a format count as unknown placeholders, since both
  // yield an empty name.
  if (name.empty()) return false;
  for (const core::TemplateField& field : fields)
    if (field.key == name) return true;
  return std::find(std::begin(core::generic_template_keys), std::end(core::generic_template_keys), name) !=
         std::end(core::generic_template_keys);
}

// The first placeholder of `format` that names neither a field nor a
// generic key. A placeholder runs from a "{" to the next "}", or, without
// one, to the next "{" or the end; its name is not trimmed.
std::optional<std::string_view> unknown_placeholder(const std::vector<core::TemplateField>& fields,
                                                    std::string_view format) {
  std::size_t open = format.find('{');
  while (open != std::string_view::npos) {
    // For "{a}{b}" the first "{" is at 0 and the next at 3, so the piece is the 2 characters "a}"
    // and the name is "a". For "{a{b" the names are "a" and then "b". A "}" with no "{" before it
    // is plain text.
    const std::size_t next = format.find('{', open + 1);
    std::string_view piece =
        format.substr(open + 1, next == std::string_view::npos ? std::string_view::npos : next - open - 1);
    // When the piece has no "}", find returns npos and substr keeps the whole piece as the name.
    // Untrimmed names mean "{ page }" looks up " page " and is refused even if "page" is a field.
    std::string_view name = piece.substr(0, piece.find('}'));
    if (!is_known_placeholder(fields, name)) return name;
    open = next;
  }
  return std::nullopt;
}

// Reports just the first problem found: required texts, then field keys and labels, then
// placeholders. The placeholder check comes last because it looks names up in the field list that
// was checked just before.
[[nodiscard]] std::expected<void, StoreError> validate_template(const core::SourceTemplate& source_template) {
  if (core::is_blank_value(source_template.id) || core::is_blank_value(source_template.name) ||
      core::is_blank_value(source_template.bibliography_format))
    return std::unexpected(StoreError::message("Template ID, name and bibliography format are required"));
  if (!fields_are_valid(source_template.fields))
    return std::unexpected(
        StoreError::message("Field keys must be unique letters/numbers/underscores and have labels"));
  // An absent full or short format stands for the bibliography format here.
  const std::string& bibliography = source_template.bibliography_format;
  // Both branches of each conditional are std::string lvalues, so the views point at the
  // template's own strings and not at a temporary. A format that is present but empty is checked
  // as it stands and passes, having no placeholders.
  const std::string_view formats[] = {
      bibliography,
      source_template.full_format ? *source_template.full_format : bibliography,
      source_template.short_format ? *source_template.short_format : bibliography,
  };
  for (std::string_view format : formats)
    if (auto unknown = unknown_placeholder(source_template.fields, format))
      return std::unexpected(StoreError::message("Unknown template field {" + std::string(*unknown) + "}"));
  return {};
}

// Keys whose field changed between shared and per citation, in the order of
// the new field list.
struct KindChanges {
  std::vector<std::string> per_citation;  //!< shared before, per citation now
  std::vector<std::string> shared;        //!< per citation before, shared now
};

// Example: with "author" stored as shared and "page" as per citation, a new list where both are
// per citation gives per_citation = {"author"} and an empty shared list. A stored key that the new
// list drops is never visited, so its values are not moved.
KindChanges kind_changes(const std::vector<core::TemplateField>& fields, const std::map<std::string, bool>& before) {
  KindChanges changes;
  for (const core::TemplateField& field : fields) {
    auto old = before.find(field.key);
    // A key without a stored row is new and has no earlier kind to move values from. For a
    // template saved for the first time that holds for every field, so no changes result.
    if (old == before.end() || old->second == field.citation_specific) continue;
    (field.citation_specific ? changes.per_citation : changes.shared).push_back(field.key);
  }
  return changes;
}

[[nodiscard]] std::expected<std::int64_t, StoreError> write_template_rows(TreeDocument& doc,
                                                                          const core::SourceTemplate& source_template) {
  // The upsert updates an existing row in place, so its id stays the same and the links and field
  // rows that refer to it still match. Columns not listed in the update, such as is_builtin, keep
  // their values.
  QVL_CHECK(
      execute_sql(doc,
                  "INSERT INTO source_template(template_id,name,category,bibliography_format,short_format,"
                  "full_format) VALUES(?1,?2,?3,?4,?5,?6) ON CONFLICT(template_id) DO UPDATE SET "
                  "name=excluded.name,category=excluded.category,bibliography_format=excluded."
                  "bibliography_format,short_format=excluded.short_format,full_format=excluded.full_format",
                  {source_template.id, source_template.name, source_template.category,
                   source_template.bibliography_format, source_template.short_format, source_template.full_format}));
  // Read back by template_id because the last insert row id does not name the row when the upsert
  // takes its update branch.
  QVL_TRY(row_id, query_integer(doc, "SELECT id FROM source_template WHERE template_id=?1", {source_template.id}));
  return row_id;
}

// Maps each stored field key to its per-citation flag. It shows the kinds from before the save
// only while the old field rows still exist, so it has to run ahead of write_field_rows.
[[nodiscard]] std::expected<std::map<std::string, bool>, StoreError> stored_field_kinds(TreeDocument& doc,
                                                                                        std::int64_t row_id) {
  struct Kind {
    std::string key;
    bool citation_specific;
  };
  QVL_TRY(kinds, collect_rows<Kind>(doc,
                                    "SELECT field_key,citation_specific FROM source_template_field WHERE "
                                    "template_id=?1",
                                    {row_id}, [](const Row& row) -> std::expected<Kind, StoreError> {
                                      QVL_TRY(key, row.get_text(0));
                                      QVL_TRY(flag, row.get_bool(1));
                                      return Kind{std::move(key), flag};
                                    }));
  std::map<std::string, bool> by_key;
  for (Kind& kind : kinds) by_key[std::move(kind.key)] = kind.citation_specific;
  return by_key;
}

// Replaces the whole field list instead of matching old rows to new ones, which also removes
// dropped fields. Nothing should count on a field row's own id lasting beyond a save.
[[nodiscard]] std::expected<void, StoreError> write_field_rows(TreeDocument& doc, std::int64_t row_id,
                                                               const std::vector<core::TemplateField>& fields) {
  QVL_CHECK(execute_sql(doc, "DELETE FROM source_template_field WHERE template_id=?1", {row_id}));
  // sort_order is the index in the list, from 0, which lets the reader restore the order given
  // here.
  std::int64_t position = 0;
  for (const core::TemplateField& field : fields) {
    QVL_CHECK(execute_sql(doc,
                          "INSERT INTO source_template_field(template_id,field_key,label,field_type,required,"
                          "sort_order,default_value,hint,citation_specific) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9)",
                          {row_id, field.key, field.label, core::field_type_name(field.field_type), field.required,
                           position, field.default_value, field.hint, field.citation_specific}));
    ++position;
  }
  return {};
}

// One citation of the source, its own values and whether they changed.
struct CitationValues {
  std::int64_t id = 0;
  core::TemplateValues values;
  bool changed = false;
};

// Treats a missing key and a blank value alike, so a blank entry never blocks a value from being
// moved in.
bool holds_value(const core::TemplateValues& values, const std::string& key) {
  auto found = values.find(key);
  return found != values.end() && !core::is_blank_value(found->second);
}

// The template as a tree before schema version 14 keeps it: no full format,
// and fields without defaults, hints or the per-citation flag.
[[nodiscard]] std::expected<std::int64_t, StoreError> write_pre_v14_template(
    TreeDocument& doc, const core::SourceTemplate& source_template) {
  // A new row is marked as not built in, while the update branch leaves is_builtin alone. Both
  // branches reuse the same numbered parameters, so one list of values serves insert and update.
  QVL_CHECK(execute_sql(doc,
                        "INSERT INTO source_template(template_id, name, category, bibliography_format, short_format, "
                        "is_builtin) VALUES(?1, ?2, ?3, ?4, ?5, 0) ON CONFLICT(template_id) DO UPDATE SET name=?2, "
                        "category=?3, bibliography_format=?4, short_format=?5, updated_at=datetime('now')",
                        {source_template.id, source_template.name, source_template.category,
                         source_template.bibliography_format, source_template.short_format}));
  QVL_TRY(row_id, query_integer(doc, "SELECT id FROM source_template WHERE template_id = ?1", {source_template.id}));
  QVL_CHECK(execute_sql(doc, "DELETE FROM source_template_field WHERE template_id = ?1", {row_id}));
  std::int64_t position = 0;
  for (const core::TemplateField& field : source_template.fields) {
    QVL_CHECK(execute_sql(
        doc,
        "INSERT INTO source_template_field(template_id, field_key, label, field_type, required, "
        "sort_order) VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
        {row_id, field.key, field.label, core::field_type_name(field.field_type), field.required, position}));
    ++position;
  }
  return row_id;
}

}  // namespace

std::expected<std::int64_t, StoreError> upsert_custom_template(TreeDocument& doc,
                                                               const core::SourceTemplate& source_template) {
  // The version decides which columns can be written, so it is read before anything else. A
  // current tree gets the validated, recorded save; an older one has its rows written directly,
  // outside a workspace edit.
  QVL_TRY(current, has_schema_v14(doc));
  if (current) return save_source_template(doc, source_template);
  return write_pre_v14_template(doc, source_template);
}

std::expected<std::int64_t, StoreError> save_source_template(TreeDocument& doc,
                                                             const core::SourceTemplate& source_template) {
  QVL_CHECK(validate_template(source_template));
  return save_template_edit(doc, save_label, source_template);
}

// Does not validate, so callers must have done that already. The scope covers the linked sources'
// citations, links and legacy rows as well as the template, because write_source_template can
// change them too. Both lambdas capture by reference and must not outlive this call.
std::expected<std::int64_t, StoreError> save_template_edit(TreeDocument& doc, std::string_view label,
                                                           const core::SourceTemplate& source_template) {
  const std::string& template_id = source_template.id;
  auto scope = [&](TreeDocument& d) { return snapshot_template_rows(d, template_id); };
  return run_workspace_edit(doc, label, scope,
                            [&](TreeDocument& d) { return write_source_template(d, source_template); });
}

// Writes the same rows as upsert_custom_template but with no label or snapshot. It opens no edit
// frame itself, so a caller that needs a failure halfway to undo the earlier writes has to provide
// one.
std::expected<std::int64_t, StoreError> upsert_custom_template_unrecorded(TreeDocument& doc,
                                                                          const core::SourceTemplate& source_template) {
  QVL_TRY(current, has_schema_v14(doc));
  if (!current) return write_pre_v14_template(doc, source_template);
  QVL_CHECK(validate_template(source_template));
  return write_source_template(doc, source_template);
}

// The order matters: the template row comes first because the field rows need its id, the old
// kinds are read before the field rows are replaced, and values move before the citation texts are
// built from them.
std::expected<std::int64_t, StoreError> write_source_template(TreeDocument& d,
                                                              const core::SourceTemplate& source_template) {
  QVL_TRY(row_id, write_template_rows(d, source_template));
  QVL_TRY(before, stored_field_kinds(d, row_id));
  QVL_CHECK(write_field_rows(d, row_id, source_template.fields));
  QVL_TRY(sources,
          query_id_column(d, "SELECT master_source_id FROM source_template_link WHERE template_id=?1", {row_id}));
  const KindChanges changes = kind_changes(source_template.fields, before);
  for (std::int64_t source : sources) {
    QVL_CHECK(move_field_values_to_citations(d, source_template.id, source, changes.per_citation, changes.shared));
    // Runs for each linked source even when no field changed its kind, since a new format alone
    // can alter the text.
    QVL_CHECK(regenerate_citation_texts(d, source));
  }
  return row_id;
}

// Moves one source's values to where the fields' new kinds expect them. Link values and citations
// are edited in memory first and written at the end, so both loops work on the same copies. It
// must run inside the caller's frame, as it writes several tables.
std::expected<void, StoreError> move_field_values_to_citations(TreeDocument& doc, std::string_view template_id,
                                                               std::int64_t master_source_id,
                                                               const std::vector<std::string>& per_citation_keys,
                                                               const std::vector<std::string>& shared_keys) {
  if (per_citation_keys.empty() && shared_keys.empty()) return {};
  QVL_TRY(link, source_link_field_values(doc, master_source_id));
  // Ordering by id makes citations.front() the citation with the lowest id on every run. A null
  // template_values is parsed as an empty text.
  QVL_TRY(citations, collect_rows<CitationValues>(
                         doc, "SELECT id,template_values FROM citation WHERE master_source_id=?1 ORDER BY id",
                         {master_source_id}, [](const Row& row) -> std::expected<CitationValues, StoreError> {
                           QVL_TRY(id, row.get_i64(0));
                           QVL_TRY(text, row.get_optional_text(1));
                           return CitationValues{id, core::parse_field_values(text.value_or("")), false};
                         }));

  core::TemplateValues kept;
  // Example: the link holds page "12", one citation has no page and another has "15". The first
  // receives "12", the second keeps "15", and because they differ "12" also goes into kept. Had
  // the second held "12" as well, nothing would be kept.
  for (const std::string& key : per_citation_keys) {
    auto shared = link.find(key);
    if (shared == link.end()) continue;
    // The value is taken out before the erase, which destroys the map entry. The key leaves the
    // link even when its value is blank; a blank value is then neither handed out nor kept.
    const std::string value = std::move(shared->second);
    link.erase(shared);
    if (core::is_blank_value(value)) continue;
    // Kept when a citation holds another value of its own, or when there
    // is no citation to hand it to.
    bool keep = citations.empty();
    for (CitationValues& citation : citations) {
      if (holds_value(citation.values, key)) {
        // The citation's own value wins over the shared one and is not overwritten.
        if (citation.values[key] != value) keep = true;
      } else {
        citation.values[key] = value;
        citation.changed = true;
      }
    }
    if (keep) kept[key] = value;
  }

  // The opposite direction, and stricter: a value becomes shared only if every citation has
  // exactly the same one. With "1901" in all three citations it moves to the link; if one has
  // "1902" or lacks the key, all three stay as they are.
  for (const std::string& key : shared_keys) {
    // A value already on the link takes precedence, and the citations then keep theirs. Without
    // citations there is nothing to lift, and front() below needs at least one.
    if (holds_value(link, key) || citations.empty()) continue;
    if (!holds_value(citations.front().values, key)) continue;
    // A copy and not a reference, because the loop below erases this very entry from the first
    // citation.
    const std::string value = citations.front().values[key];
    const bool all_agree = std::all_of(citations.begin(), citations.end(), [&](const CitationValues& citation) {
      auto found = citation.values.find(key);
      return found != citation.values.end() && found->second == value;
    });
    if (!all_agree) continue;
    link[key] = value;
    for (CitationValues& citation : citations) {
      citation.values.erase(key);
      citation.changed = true;
    }
  }

  // The link is written whenever a kind changed, while citations are written only if their changed
  // flag is set.
  QVL_CHECK(execute_sql(doc, "UPDATE source_template_link SET field_values=?1 WHERE master_source_id=?2",
                        {core::field_values_json(link), master_source_id}));
  for (const CitationValues& citation : citations)
    if (citation.changed)
      QVL_CHECK(execute_sql(doc, "UPDATE citation SET template_values=?1 WHERE id=?2",
                            {core::field_values_json(citation.values), citation.id}));
  // Stores the shared values that could not be fully handed over, so switching a field to per
  // citation does not lose them.
  if (!kept.empty())
    QVL_CHECK(execute_sql(doc,
                          "INSERT INTO source_template_legacy(master_source_id,origin,payload) VALUES(?1,'shared "
                          "values before the field became per citation',?2)",
                          {master_source_id, core::legacy_template_payload(kept, template_id)}));
  return {};
}

std::expected<void, StoreError> delete_source_template_checked(TreeDocument& doc, std::string_view template_id) {
  // Three things count as use: a linked source, a templated citation, and a legacy payload naming
  // the template for a source with an unresolved conflict. The CASE makes sure json_extract sees
  // only valid JSON, since it raises an error on malformed text.
  QVL_TRY(in_use,
          query_integer(doc,
                        "SELECT EXISTS(SELECT 1 FROM source_template_link l JOIN source_template t ON "
                        "t.id=l.template_id WHERE t.template_id=?1) OR EXISTS(SELECT 1 FROM templated_citation c "
                        "JOIN source_template t ON t.id=c.template_id WHERE t.template_id=?1) OR EXISTS(SELECT 1 "
                        "FROM source_template_legacy l JOIN source_template_conflict c ON "
                        "c.master_source_id=l.master_source_id WHERE c.resolved=0 AND CASE WHEN "
                        "json_valid(l.payload) THEN json_extract(l.payload,'$.template_id')=?1 ELSE 0 END)",
                        {template_id}));
  QVL_TRY(builtin, query_first_row<bool>(doc, "SELECT is_builtin FROM source_template WHERE template_id=?1",
                                         {template_id}, [](const Row& row) { return row.get_bool(0); }));
  // No row means no such template. This is tested before in_use so that an unknown ID gets its own
  // message, even if an old legacy payload still names it.
  if (!builtin) return std::unexpected(StoreError::message("Template not found"));
  if (in_use != 0 || *builtin)
    return std::unexpected(StoreError::message("Only unused custom templates can be deleted"));
  return delete_template_edit(doc, delete_label, template_id);
}

// Deletes without asking whether the template is built in or in use;
// delete_source_template_checked does that before calling it.
std::expected<void, StoreError> delete_template_edit(TreeDocument& doc, std::string_view label,
                                                     std::string_view template_id) {
  auto scope = [&](TreeDocument& d) { return snapshot_template_rows(d, template_id); };
  return run_workspace_edit(doc, label, scope, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    // The tree's foreign keys delete the template's field rows with it.
    QVL_CHECK(execute_sql(d, "DELETE FROM source_template WHERE template_id=?1", {template_id}));
    return {};
  });
}

// Collects the rows a template edit can touch, table by table, into one JSON object. The clauses
// look the template up as it is at the time of the call, so once its row is gone, or before it is
// first saved, they match nothing.
std::expected<nlohmann::json, StoreError> snapshot_template_rows(TreeDocument& doc, std::string_view template_id) {
  struct Part {
    std::string_view table;
    std::string_view clause;
  };
  // Each clause uses ?1 as the text template_id, because one parameter list is bound for all of
  // them. The field table stores the numeric row id instead, hence its subquery. A table that
  // write_source_template starts to change needs an entry here too.
  static constexpr Part parts[] = {
      {"source_template", "template_id=?1"},
      {"source_template_field", "template_id IN (SELECT id FROM source_template WHERE template_id=?1)"},
      {"citation", linked_sources_clause},
      {"source_template_link", linked_sources_clause},
      {"source_template_legacy", linked_sources_clause},
  };
  nlohmann::json snapshot = nlohmann::json::object();
  for (const Part& part : parts) {
    QVL_TRY(rows, snapshot_rows(doc, part.table, part.clause, {template_id}));
    merge_snapshot(snapshot, std::move(rows));
  }
  return snapshot;
}

}  // namespace qvl::store::templates
