// Composite template edits. Every caller holds the tree's lock for the
// whole command, so no other edit can record a step between the reading of
// the history marks and the end of the savepoint: deleting everything above
// the marks removes exactly the nested steps.
#include "qvl/store/sources/templates/templated_citations.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/template_value_map.hpp"
#include "qvl/store/sources/citation_edits.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/sources/source_edits.hpp"
#include "qvl/store/sources/templates/citation_extras.hpp"
#include "qvl/store/sources/templates/citation_texts.hpp"
#include "qvl/store/sources/templates/source_template_records.hpp"
#include "qvl/store/sources/templates/template_field_values.hpp"
#include "qvl/store/sources/templates/template_links.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store::templates {

namespace {

// Canonical keys count as shared whether or not the template has a field for them, because they
// are stored on the source. A citation-specific key or one unknown to the template is not shared.
bool is_shared_key(const core::SourceTemplate& source_template, const std::string& key) {
  if (canonical_column_of(key)) return true;
  for (const core::TemplateField& field : source_template.fields)
    if (field.key == key && !field.citation_specific) return true;
  return false;
}

// Keeps a missing key apart from a blank one: a missing page gives no value, while a page given as
// "" gives an empty string.
std::optional<std::string> value_of(const core::TemplateValues& values, const char* key) {
  auto found = values.find(key);
  if (found == values.end()) return std::nullopt;
  return found->second;
}

}  // namespace

// Passing the citation id limits the regeneration to this one citation instead of all citations of
// its source.
std::expected<void, StoreError> regenerate_citation_of(TreeDocument& doc, std::int64_t citation_id) {
  QVL_TRY(source, query_row<std::int64_t>(doc, "SELECT master_source_id FROM citation WHERE id=?1", {citation_id},
                                          [](const Row& row) { return row.get_i64(0); }));
  return regenerate_citation_texts(doc, source, citation_id);
}

// Does the checking and sorting before the edit begins, so an unknown template or a missing
// required value is refused with nothing written. The request it builds carries all that the edit
// needs.
std::expected<std::int64_t, StoreError> add_templated_citation(TreeDocument& doc, std::int64_t master_source_id,
                                                               std::string_view template_id,
                                                               const core::TemplateValues& values) {
  QVL_TRY(found, find_source_template(doc, template_id));
  if (!found) return std::unexpected(StoreError::message("Template not found"));
  TemplatedCitationRequest request;
  request.master_source_id = master_source_id;
  request.template_id = std::string(template_id);
  // All values go along unchanged, since saving the citation needs the full set; the shared ones
  // are copied out separately for the source.
  request.given = values;
  for (const auto& [key, value] : values)
    if (is_shared_key(*found, key)) request.shared.emplace(key, value);
  // Required fields are checked against the merged map, so a value already stored on the source
  // satisfies them without being given again.
  QVL_TRY(value_map, source_template_values(doc, master_source_id, values));
  auto checked = core::check_required_fields(*found, value_map);
  if (!checked) return std::unexpected(StoreError::message(checked.error()));
  core::TemplateValues own;
  // The page and the text have columns of their own on the citation, so they are not repeated in
  // its template values. Blank values are dropped as well. Shared keys stay in, which means one
  // value can be both on the source and on the citation.
  for (const auto& [key, value] : values)
    if (key != "page" && key != "text" && !core::is_blank_value(value)) own.emplace(key, value);
  request.own_values_json = core::field_values_json(own);
  // Must be read before the edit starts. Marks taken after a nested edit would lie above its step,
  // and that step would then survive the clean-up.
  QVL_TRY(marks, read_history_marks(doc));
  request.marks = marks;
  return templated_citation_edit(doc, "Add templated citation", request);
}

// Runs several edits that each record their own step, inside one outer edit, and then removes the
// nested steps so that the user sees a single one.
std::expected<std::int64_t, StoreError> templated_citation_edit(TreeDocument& doc, std::string_view label,
                                                                const TemplatedCitationRequest& request) {
  const std::int64_t source = request.master_source_id;
  auto scope = [source](TreeDocument& d) { return snapshot_source_and_template_rows(d, source); };
  return run_workspace_edit(doc, label, scope, [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
    // Linking comes first because storing field values requires a linked template and sorts the
    // values by that template's fields.
    QVL_CHECK(change_source_template(d, source, request.template_id));
    // The caller sends only the shared values it knows of; those it did not
    // resend keep their stored value instead of being erased.
    QVL_TRY(shared, source_link_field_values(d, source));
    // Given values overwrite stored ones key by key. With volume 3 and series A stored and only
    // volume 4 given, the source ends up with volume 4 and series A. The stored values are read
    // after the relink, so those the new template cannot hold are already gone.
    for (const auto& [key, value] : request.shared) shared[key] = value;
    QVL_CHECK(edit_source_template_fields(d, source, shared));
    CitationInput input;
    input.master_source_id = source;
    input.page_number = value_of(request.given, "page");
    input.comment = value_of(request.given, "text");
    input.include_comment = false;
    input.certainty = 0;
    // The first empty id asks for a new citation and not a change to an existing one.
    QVL_TRY(citation_id,
            save_citation_checked(d, std::nullopt, input, request.template_id, request.given, std::nullopt, false));
    // Has to follow the save, since it needs the new id. It sets the citation's stored values to
    // the filtered set prepared earlier, without page, text and blanks.
    QVL_CHECK(
        execute_sql(d, "UPDATE citation SET template_values=?1 WHERE id=?2", {request.own_values_json, citation_id}));
    // Comes after the last nested edit, because a step recorded later would not be removed.
    QVL_CHECK(drop_steps_above(d, request.marks));
    return citation_id;
  });
}

std::expected<std::int64_t, StoreError> save_source_with_template_checked(TreeDocument& doc,
                                                                          std::optional<std::int64_t> id,
                                                                          const MasterSourceInput& input,
                                                                          const std::optional<std::string>& template_id,
                                                                          const core::TemplateValues& values) {
  QVL_TRY(marks, read_history_marks(doc));
  // A new source has no id yet, so -1 stands in until the save supplies one. The variable lives
  // here because the edit's scope reads it by reference.
  std::int64_t holder = id.value_or(-1);
  return source_with_template_edit(doc, "Save source", holder,
                                   SourceWithTemplateRequest{id, input, template_id, values, marks});
}

std::expected<std::int64_t, StoreError> source_with_template_edit(TreeDocument& doc, std::string_view label,
                                                                  std::int64_t& holder,
                                                                  const SourceWithTemplateRequest& request) {
  // Captured by reference on purpose: the scope must follow the id once it is known. For a new
  // source saved as 12, a snapshot before the save looks for -1, and one taken afterwards finds
  // source 12. A copy would stay at -1 and miss the new rows.
  auto scope = [&holder](TreeDocument& d) { return snapshot_source_and_template_rows(d, holder); };
  return run_workspace_edit(doc, label, scope, [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
    QVL_TRY(saved, save_source_edit(d, request.id, request.input));
    // Set directly after the save and before the template edits, which run their own nested frames
    // on the same source.
    holder = saved;
    QVL_CHECK(change_source_template(d, saved, request.template_id));
    // Without a template the values are ignored, since storing them would be refused for a source
    // that has no link. The strict form is used, so an empty required field makes the whole save
    // return an error.
    if (request.template_id) QVL_CHECK(edit_source_template_fields(d, saved, request.values));
    QVL_CHECK(drop_steps_above(d, request.marks));
    return saved;
  });
}

// Collects what is needed to paste a citation elsewhere from three places: the citation row, its
// extra data and its links.
std::expected<CitationClipboard, StoreError> read_citation_clipboard(TreeDocument& doc, std::int64_t citation_id) {
  QVL_TRY(clipboard,
          query_row<CitationClipboard>(
              doc,
              "SELECT master_source_id,page_number,comment,include_comment,footnote,abbreviated,template_values,"
              "template_generated FROM citation WHERE id=?1",
              {citation_id}, [](const Row& row) -> std::expected<CitationClipboard, StoreError> {
                CitationClipboard out;
                // The indexes follow the select list above, so adding or moving a column there
                // means renumbering these reads.
                QVL_TRY(source, row.get_i64(0));
                QVL_TRY(page, row.get_optional_text(1));
                QVL_TRY(comment, row.get_optional_text(2));
                QVL_TRY(include, row.get_bool(3));
                QVL_TRY(footnote, row.get_optional_text(4));
                QVL_TRY(abbreviated, row.get_optional_text(5));
                QVL_TRY(values, row.get_text(6));
                QVL_TRY(generated, row.get_optional_text(7));
                out.master_source_id = source;
                out.page_number = std::move(page);
                out.comment = std::move(comment);
                out.include_comment = include;
                out.footnote = std::move(footnote);
                out.abbreviated = std::move(abbreviated);
                out.template_values = std::move(values);
                out.template_generated = std::move(generated);
                return out;
              }));
  QVL_TRY(extra, load_citation_extra(doc, citation_id));
  clipboard.extra = std::move(extra);
  // Certainty is stored on the links and not on the citation, and there can be several. The
  // highest is taken, so links with 1 and 3 give 3, and a citation without links gives 0.
  QVL_TRY(certainty, query_integer(doc, "SELECT COALESCE(MAX(certainty),0) FROM citation_link WHERE citation_id=?1",
                                   {citation_id}));
  clipboard.certainty = certainty;
  return clipboard;
}

// The schema decides where the row goes, and with it what the returned id means: a citation id on
// the current schema, a templated_citation row id on the older one.
std::expected<std::int64_t, StoreError> insert_templated_citation(TreeDocument& doc, std::int64_t master_source_id,
                                                                  std::string_view template_id,
                                                                  const core::TemplateValues& values) {
  QVL_TRY(current, has_schema_v14(doc));
  if (current) return add_templated_citation(doc, master_source_id, template_id, values);
  QVL_TRY(found, find_source_template(doc, template_id));
  if (!found) return std::unexpected(StoreError::message(fmt::format("template '{}' not found", template_id)));
  // On the older schema the texts are rendered once and stored with the row. Only the given values
  // and the template's fields are used; the source's own columns are not merged in, and required
  // fields are not checked.
  const std::string bibliography = core::render_template_text(found->fields, found->bibliography_format, values);
  const std::string short_text =
      found->short_format ? core::render_template_text(found->fields, *found->short_format, values) : std::string();
  // The select turns the text id into the template's row id. It would insert nothing if no
  // template matched, which the lookup above has ruled out, so the row id read next belongs to
  // this insert.
  QVL_CHECK(execute_sql(doc,
                        "INSERT INTO templated_citation(master_source_id, template_id, field_values, "
                        "bibliography_text, short_text) SELECT ?1, id, ?2, ?3, ?4 FROM source_template WHERE "
                        "template_id = ?5",
                        {master_source_id, core::field_values_json(values), bibliography, short_text, template_id}));
  return doc.last_insert_rowid();
}

}  // namespace qvl::store::templates
