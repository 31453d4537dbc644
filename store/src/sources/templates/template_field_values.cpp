// Storing template values and relinking templates. Planning reads
// everything first and writes nothing, so each refusal leaves the tree as
// it was; the writes then run in one workspace frame whose scope covers the
// source row and all its template rows, or, for a caller that records its
// own step, straight inside the caller's transaction.
#include "qvl/store/sources/templates/template_field_values.hpp"

#include <set>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/template_value_map.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/sources/templates/citation_texts.hpp"
#include "qvl/store/sources/templates/source_template_records.hpp"
#include "qvl/store/sources/templates/template_links.hpp"
#include "qvl/store/sources/templates/template_state.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store::templates {

namespace {

// The result points into the template passed in, so it stays valid only while that template is
// alive and its field list unchanged. Null means the template has no such field; callers treat
// that as a key to leave out, not as an error.
const core::TemplateField* field_with_key(const core::SourceTemplate& source_template, std::string_view key) {
  for (const core::TemplateField& field : source_template.fields)
    if (field.key == key) return &field;
  return nullptr;
}

// The labels of the required shared fields that `given`, the source's
// value map and the field defaults all leave blank, in field order.
std::vector<std::string> empty_required_fields(const core::SourceTemplate& source_template,
                                               const core::TemplateValues& given,
                                               const core::TemplateValues& value_map) {
  std::vector<std::string> labels;
  for (const core::TemplateField& field : source_template.fields) {
    // A citation-specific field is never reported here, even when required, because its value
    // belongs to a single citation and not to the source.
    if (!field.required || field.citation_specific) continue;
    const std::string* effective = nullptr;
    // The first place that holds the key decides, even with a blank value. With author given as
    // "", the field counts as empty although the value map may hold "Smith", so blanking a
    // required field is caught.
    if (auto found = given.find(field.key); found != given.end())
      effective = &found->second;
    else if (auto mapped = value_map.find(field.key); mapped != value_map.end())
      effective = &mapped->second;
    else if (field.default_value)
      effective = &*field.default_value;
    if (effective == nullptr || core::is_blank_value(*effective)) labels.push_back(field.label);
  }
  return labels;
}

// What storing the values will write, and the required fields left empty;
// reads only.
struct PlannedValues {
  TemplateValuesPlan plan;
  std::vector<std::string> empty_required;
};

// Splits the given values by where they are stored: canonical keys go to columns of the source
// row, shared template fields go to the link's JSON, and a canonical value that disagrees with a
// filled column is set aside in `differing`. Keys that are neither canonical nor a shared field
// are left out of the plan.
[[nodiscard]] std::expected<PlannedValues, StoreError> plan_template_values(TreeDocument& doc,
                                                                            std::int64_t master_source_id,
                                                                            const core::TemplateValues& values) {
  QVL_TRY(template_id, source_template_id_of(doc, master_source_id));
  if (!template_id) return std::unexpected(StoreError::message("Choose a source template first"));
  QVL_TRY(found, find_source_template(doc, *template_id));
  if (!found) return std::unexpected(StoreError::message("Template not found"));
  const core::SourceTemplate& source_template = *found;
  QVL_TRY(value_map, source_template_values(doc, master_source_id, values));
  PlannedValues planned;
  planned.empty_required = empty_required_fields(source_template, values, value_map);
  // Only the success of this read counts, as the state itself is thrown away. A failure to read
  // conflicts, legacy rows or link values stops the edit here, before anything is written.
  QVL_CHECK(source_template_state(doc, master_source_id));

  // This becomes the complete new content of the link, not a patch. A shared key the caller leaves
  // out is gone after the write, so callers that know only some values must merge in the stored
  // ones first.
  core::TemplateValues link_values;
  for (const auto& [key, value] : values) {
    if (canonical_column_of(key)) continue;
    const core::TemplateField* field = field_with_key(source_template, key);
    if (field != nullptr && !field->citation_specific) link_values.emplace(key, value);
  }

  // Holds only columns with a non-blank value, so a missing entry means the column may be filled.
  // The repository entry is the repository's name, not its id, which lets it be compared with the
  // given text below.
  QVL_TRY(current, source_canonical_columns(doc, master_source_id));
  TemplateValuesPlan& plan = planned.plan;
  core::TemplateValues unmatched;
  for (const auto& [key, value] : values) {
    auto column = canonical_column_of(key);
    if (!column) continue;
    const std::string trimmed(core::trim_white_space(value));
    // A blank canonical value is skipped, so this path can fill a column but cannot clear one.
    if (trimmed.empty()) continue;
    const std::string column_name(*column);
    // A filled column is never overwritten. With "Smith" in the column, " Smith " changes nothing
    // because both sides are trimmed, while "Jones" goes to `differing` and ends up in a legacy
    // row.
    if (auto present = current.find(column_name); present != current.end()) {
      if (core::trim_white_space(present->second) != trimmed) plan.differing[key] = trimmed;
      continue;
    }
    // The source row refers to a repository by id, so the name has to be looked up first. When
    // several repositories share the name, the lowest id is taken.
    if (key == "repository") {
      QVL_TRY(repository,
              query_first_row<std::int64_t>(doc, "SELECT id FROM repository WHERE name=?1 ORDER BY id LIMIT 1",
                                            {trimmed}, [](const Row& row) { return row.get_i64(0); }));
      if (!repository) {
        // No repository is created for an unknown name. The name is kept in the link values
        // instead, from where the source value map can still supply it while the column is empty.
        unmatched[key] = trimmed;
        continue;
      }
      plan.column_updates.push_back({*column, *repository});
    } else {
      plan.column_updates.push_back({*column, trimmed});
    }
    // Records the planned value as if it were already written, so that a later key mapped to the
    // same column is compared with it and does not add a second update.
    current[column_name] = trimmed;
  }
  // Cannot collide with an entry made above, because canonical keys were skipped when the link
  // values were collected.
  for (auto& [key, value] : unmatched) link_values[key] = value;
  plan.template_id = *template_id;
  plan.link_values_json = core::field_values_json(link_values);
  return planned;
}

// The writes of a plan, inside the caller's frame or transaction.
[[nodiscard]] std::expected<void, StoreError> apply_template_values(TreeDocument& d, std::int64_t master_source_id,
                                                                    const TemplateValuesPlan& plan) {
  // The plan holds either text or a row id for each column, and the id form is used for the
  // repository. Each is bound with its own type, so the reference is stored as an integer and not
  // as text.
  for (const ColumnUpdate& update : plan.column_updates) {
    // The column name comes from the fixed canonical table, never from input.
    const std::string sql = fmt::format("UPDATE master_source SET {}=?1 WHERE id=?2", update.column);
    if (const auto* text = std::get_if<std::string>(&update.value))
      QVL_CHECK(execute_sql(d, sql, {*text, master_source_id}));
    else
      QVL_CHECK(execute_sql(d, sql, {std::get<std::int64_t>(update.value), master_source_id}));
  }
  // Keeps the given values that lost against a filled column, together with the template id, so
  // they remain visible in the source's legacy list. No row is added when nothing differed.
  if (!plan.differing.empty()) {
    QVL_CHECK(execute_sql(d,
                          "INSERT INTO source_template_legacy(master_source_id,origin,payload) VALUES(?1,'canonical "
                          "values that differ from the source',?2)",
                          {master_source_id, core::legacy_template_payload(plan.differing, plan.template_id)}));
  }
  // Replaces the whole JSON of the existing link. Planning has already refused a source without a
  // link, so there is a row to update.
  QVL_CHECK(execute_sql(d, "UPDATE source_template_link SET field_values=?1 WHERE master_source_id=?2",
                        {plan.link_values_json, master_source_id}));
  // Comes last, so that the citation texts are regenerated after both the columns and the link
  // values have their new content.
  return regenerate_citation_texts(d, master_source_id);
}

}  // namespace

// The strict and recorded form: any empty required field refuses the edit before a frame is
// opened. Only the first such label, in field order, appears in the message.
std::expected<void, StoreError> edit_source_template_fields(TreeDocument& doc, std::int64_t master_source_id,
                                                            const core::TemplateValues& values) {
  QVL_TRY(planned, plan_template_values(doc, master_source_id, values));
  if (!planned.empty_required.empty())
    return std::unexpected(
        StoreError::message(fmt::format("required field '{}' is empty", planned.empty_required.front())));
  return template_values_edit(doc, "Edit source template fields", master_source_id, planned.plan);
}

// The lenient form for a caller with its own transaction. Empty required fields do not stop the
// writes; their labels are returned so the caller can decide what to do with them. It records no
// step and opens no frame itself.
std::expected<std::vector<std::string>, StoreError> edit_source_template_fields_unrecorded(
    TreeDocument& doc, std::int64_t master_source_id, const core::TemplateValues& values) {
  QVL_TRY(planned, plan_template_values(doc, master_source_id, values));
  QVL_CHECK(apply_template_values(doc, master_source_id, planned.plan));
  return std::move(planned.empty_required);
}

// Writes a finished plan without checking it again, so the plan should have been made against the
// tree's present state. The scope takes in the source row as well as the template rows, because a
// plan can change columns of master_source.
std::expected<void, StoreError> template_values_edit(TreeDocument& doc, std::string_view label,
                                                     std::int64_t master_source_id, const TemplateValuesPlan& plan) {
  auto scope = [master_source_id](TreeDocument& d) { return snapshot_source_and_template_rows(d, master_source_id); };
  return run_workspace_frame(doc, label, scope,
                             [&](TreeDocument& d) { return apply_template_values(d, master_source_id, plan); });
}

namespace {

// What relinking the source needs, or none when it already follows the
// template and has no unresolved conflict; reads only.
[[nodiscard]] std::expected<std::optional<TemplateLinkRequest>, StoreError> plan_template_link(
    TreeDocument& doc, std::int64_t master_source_id, const std::optional<std::string>& template_id) {
  // Has to come before the comparison below: an id without any rows has no link and no conflicts,
  // so a request for no template would otherwise look like nothing to do.
  QVL_CHECK(target_exists(doc, LinkTarget{core::TargetKind::MasterSource, master_source_id}));
  QVL_TRY(state, source_template_state(doc, master_source_id));
  QVL_TRY(current, source_template_id_of(doc, master_source_id));
  // Choosing the template already in use is still a real request while conflicts are open, because
  // relinking is what marks them resolved. Only with the same template and no open conflict is
  // there nothing to write.
  if (template_id == current && state.conflicts.empty()) return std::nullopt;
  return TemplateLinkRequest{master_source_id, template_id, state.field_values, current};
}

}  // namespace

std::expected<void, StoreError> change_source_template(TreeDocument& doc, std::int64_t master_source_id,
                                                       const std::optional<std::string>& template_id) {
  QVL_TRY(request, plan_template_link(doc, master_source_id, template_id));
  // An empty request is a success, and no history step is recorded for it.
  if (!request) return {};
  return source_template_link_edit(doc, "Change source template", *request);
}

// Makes the same decision as the recorded form but writes straight away, so the caller must
// provide the transaction and the history step.
std::expected<void, StoreError> change_source_template_unrecorded(TreeDocument& doc, std::int64_t master_source_id,
                                                                  const std::optional<std::string>& template_id) {
  QVL_TRY(request, plan_template_link(doc, master_source_id, template_id));
  if (!request) return {};
  return relink_source_template(doc, *request);
}

std::expected<void, StoreError> source_template_link_edit(TreeDocument& doc, std::string_view label,
                                                          const TemplateLinkRequest& request) {
  const std::int64_t source = request.master_source_id;
  // The narrower scope is enough here because relinking leaves the master_source row alone. If
  // relinking ever changed that row, this scope would have to include it.
  auto scope = [source](TreeDocument& d) { return snapshot_source_template_rows(d, source); };
  return run_workspace_frame(doc, label, scope, [&](TreeDocument& d) { return relink_source_template(d, request); });
}

// Replaces the link and carries over the values the new template can still hold. The stored
// citation texts are not touched here; they are regenerated when field values are stored.
std::expected<void, StoreError> relink_source_template(TreeDocument& d, const TemplateLinkRequest& request) {
  const std::int64_t source = request.master_source_id;
  std::optional<std::int64_t> row_id;
  core::TemplateValues kept;
  if (request.template_id) {
    // The link refers to the template by its numeric row id, while requests carry the text id. The
    // row id is found here, and the second lookup brings the field list needed to sort the values.
    QVL_TRY(found_row,
            query_first_row<std::int64_t>(d, "SELECT id FROM source_template WHERE template_id=?1",
                                          {*request.template_id}, [](const Row& row) { return row.get_i64(0); }));
    if (!found_row) return std::unexpected(StoreError::message("Template not found"));
    row_id = *found_row;
    QVL_TRY(found, find_source_template(d, *request.template_id));
    if (!found) return std::unexpected(StoreError::message("Template not found"));
    // A stored value survives only if the new template has a shared field with the same key.
    // Without a new template this loop does not run and nothing is kept.
    for (const auto& [key, value] : request.state_values) {
      const core::TemplateField* field = field_with_key(*found, key);
      if (field != nullptr && !field->citation_specific) kept.emplace(key, value);
    }
  }
  // `kept` is a subset of the stored values, so any difference means something was dropped. With
  // volume 3 and issue 7 stored and a new template that has only volume, volume stays on the link
  // and the legacy row receives both values, not just issue.
  if (kept != request.state_values) {
    std::optional<std::string_view> old_template;
    if (request.current_template_id) old_template = *request.current_template_id;
    QVL_CHECK(execute_sql(d,
                          "INSERT INTO source_template_legacy(master_source_id,origin,payload) VALUES(?1,'removed "
                          "source template',?2)",
                          {source, core::legacy_template_payload(request.state_values, old_template)}));
  }
  // Deleting first leaves one link at most for the source. When no template is requested, this
  // deletion alone is the unlinking.
  QVL_CHECK(execute_sql(d, "DELETE FROM source_template_link WHERE master_source_id=?1", {source}));
  if (row_id) {
    QVL_CHECK(execute_sql(d,
                          "INSERT INTO source_template_link(master_source_id,template_id,field_values) "
                          "VALUES(?1,?2,?3)",
                          {source, *row_id, core::field_values_json(kept)}));
  }
  // The conflict rows stay in the table and are only marked, which takes them out of the source's
  // state. Asking for the same template again then finds nothing to do.
  QVL_CHECK(execute_sql(d, "UPDATE source_template_conflict SET resolved=1 WHERE master_source_id=?1", {source}));
  return {};
}

}  // namespace qvl::store::templates
