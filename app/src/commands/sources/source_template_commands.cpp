// The source template commands. Most hold the tree for one store service;
// the template list and the formatted citation are built here, the list as
// JSON values so that its objects are written with their members in byte
// order.
#include "qvl/app/commands/sources/source_template_commands.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/core/source_template_json.hpp"
#include "qvl/core/template_rendering.hpp"
#include "qvl/store/sources/templates/custom_templates.hpp"
#include "qvl/store/sources/templates/source_template_records.hpp"
#include "qvl/store/sources/templates/template_field_values.hpp"
#include "qvl/store/sources/templates/templated_citations.hpp"

namespace qvl::app::commands {

using store::StoreError;
using store::TreeDocument;

namespace {

// Serves the source templates and the sources and citations made from them. Reads pass a lambda to
// read_open_tree and changes pass one to edit_open_tree, which both turn a store error into text
// for the caller. For the template list, template_value builds one JSON object per template and
// calls field_value for each of its fields. Two commands also work outside the tree:
// create_custom_template parses its input before the edit starts, and format_citation renders
// after its read has ended.
json::Value field_value(const core::TemplateField& field) {
  json::Value out = json::Value::object();
  out["citation_specific"] = field.citation_specific;
  out["default"] = json::text_value(field.default_value);
  out["field_type"] = std::string(core::field_type_name(field.field_type));
  out["hint"] = json::text_value(field.hint);
  out["key"] = field.key;
  out["label"] = field.label;
  out["required"] = field.required;
  return out;
}

json::Value template_value(const core::SourceTemplate& source_template) {
  json::Value fields = json::Value::array();
  // The array keeps the fields in the template's own order; only the members inside an object are
  // sorted.
  for (const auto& field : source_template.fields) fields.push_back(field_value(field));
  json::Value out = json::Value::object();
  out["bibliography_format"] = source_template.bibliography_format;
  out["category"] = source_template.category;
  out["fields"] = std::move(fields);
  out["full_format"] = json::text_value(source_template.full_format);
  out["id"] = source_template.id;
  out["name"] = source_template.name;
  out["short_format"] = json::text_value(source_template.short_format);
  return out;
}

}  // namespace

std::expected<store::templates::SourceTemplateState, std::string> get_source_template(std::int64_t source_id,
                                                                                      AppState& state) {
  return read_open_tree(
      state, [source_id](TreeDocument& doc) { return store::templates::source_template_state(doc, source_id); });
}

std::expected<void, std::string> set_source_template(std::int64_t source_id, std::optional<std::string> template_id,
                                                     AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [&](TreeDocument& doc) {
    return store::templates::change_source_template(doc, source_id, template_id);
  });
}

std::expected<json::Value, std::string> list_source_templates(AppState& state) {
  return read_open_tree(state, [](TreeDocument& doc) -> std::expected<json::Value, StoreError> {
    auto templates = store::templates::list_source_template_rows(doc);
    // A failed read ends the command here, so an empty array means that the store listed no
    // templates.
    if (!templates) return std::unexpected(std::move(templates.error()));
    json::Value out = json::Value::array();
    for (const auto& source_template : *templates) out.push_back(template_value(source_template));
    return out;
  });
}

std::expected<std::vector<std::string>, std::string> source_template_categories(AppState& state) {
  return read_open_tree(state, [](TreeDocument& doc) -> std::expected<std::vector<std::string>, StoreError> {
    auto templates = store::templates::list_source_template_rows(doc);
    if (!templates) return std::unexpected(std::move(templates.error()));
    std::vector<std::string> categories;
    categories.reserve(templates->size());
    // The category text can be moved out because the template rows are dropped when the lambda
    // ends.
    for (auto& source_template : *templates) categories.push_back(std::move(source_template.category));
    // Sorting must come before std::unique, which removes only neighbouring duplicates: "Vital",
    // "Census", "Vital" becomes "Census", "Vital", "Vital" and then "Census", "Vital". The
    // comparison is exact, so "census" and "Census" remain two categories.
    std::sort(categories.begin(), categories.end());
    categories.erase(std::unique(categories.begin(), categories.end()), categories.end());
    return categories;
  });
}

std::expected<std::string, std::string> create_custom_template(json::Value raw_template, AppState& state,
                                                               const AppHandle& app) {
  // Parsing comes before edit_open_tree, so malformed input is answered with "bad template: " and
  // the reason, without an edit being started.
  auto source_template = json::read_value<core::SourceTemplate>(raw_template);
  if (!source_template) return std::unexpected("bad template: " + source_template.error());
  return edit_open_tree(state, app, [&](TreeDocument& doc) -> std::expected<std::string, StoreError> {
    auto saved = store::templates::upsert_custom_template(doc, *source_template);
    if (!saved) return std::unexpected(std::move(saved.error()));
    // The answer is the id carried by the parsed template; the result of the upsert is used only
    // to detect failure.
    return source_template->id;
  });
}

std::expected<void, std::string> delete_source_template(std::string template_id, AppState& state,
                                                        const AppHandle& app) {
  return edit_open_tree(state, app, [&](TreeDocument& doc) {
    return store::templates::delete_source_template_checked(doc, template_id);
  });
}

std::expected<std::int64_t, std::string> save_source_with_template(std::optional<std::int64_t> id,
                                                                   store::MasterSourceInput input,
                                                                   std::optional<std::string> template_id,
                                                                   std::map<std::string, std::string> field_values,
                                                                   AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [&](TreeDocument& doc) {
    // The source, its template and the field values go to the store in one call within one edit,
    // so the command has no step of its own between saving the source and saving its values.
    return store::templates::save_source_with_template_checked(doc, id, input, template_id, field_values);
  });
}

std::expected<void, std::string> save_source_template_values(std::int64_t source_id,
                                                             std::map<std::string, std::string> field_values,
                                                             AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [&](TreeDocument& doc) {
    return store::templates::edit_source_template_fields(doc, source_id, field_values);
  });
}

// Renders a citation from the values the caller sends and stores nothing, so it can serve text for
// a citation that has not been saved.
std::expected<std::map<std::string, std::string>, std::string> format_citation(
    std::string template_id, std::map<std::string, std::string> field_values, AppState& state) {
  auto found = read_open_tree(
      state, [&](TreeDocument& doc) { return store::templates::find_source_template(doc, template_id); });
  // The result has two layers: the outer one is empty when the read failed, the inner one when the
  // read worked but no template has this id. Both must be tested before the double dereference
  // below.
  if (!found) return std::unexpected(std::move(found.error()));
  if (!*found) return std::unexpected(fmt::format("template '{}' not found", template_id));
  // This refers into found, which therefore has to stay unmoved until the rendering is done.
  const core::SourceTemplate& source_template = **found;
  // Required fields are checked before anything is rendered, so a failed check answers its error
  // and no partial set of texts.
  auto checked = core::check_required_fields(source_template, field_values);
  if (!checked) return std::unexpected(std::move(checked.error()));
  const auto& fields = source_template.fields;
  // A successful answer has all three keys. A template without a short format gives an empty text
  // under "short" rather than leaving the key out, so an empty text there does not signal an
  // error.
  return std::map<std::string, std::string>{
      {"bibliography", core::render_template_text(fields, source_template.bibliography_format, field_values)},
      {"full", core::render_full_citation(source_template, field_values)},
      {"short", source_template.short_format
                    ? core::render_template_text(fields, *source_template.short_format, field_values)
                    : std::string()},
  };
}

std::expected<std::vector<store::templates::BibliographyEntry>, std::string> source_bibliography(AppState& state) {
  return read_open_tree(state, [](TreeDocument& doc) { return store::templates::list_source_bibliography(doc); });
}

}  // namespace qvl::app::commands
