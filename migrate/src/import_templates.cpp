// The source template a SOUR record carries in its kept details: linked to
// the equal template the tree already has, else stored as a custom
// template (under a new "imported-" id when the tree has a different one
// of that id), and filled with the record's field values. None of these
// writes records a history step of its own, so the user's undo history
// stays as it was and a merge stays one step.
#include <string>

#include "import_context.hpp"
#include "qvl/core/source_template_json.hpp"
#include "qvl/store/sources/templates/custom_templates.hpp"
#include "qvl/store/sources/templates/source_template_records.hpp"
#include "qvl/store/sources/templates/template_field_values.hpp"
#include "qvl/store/db/uuid.hpp"

namespace qvl::migrate::detail {

Outcome import_source_template(ImportContext& context, std::int64_t source_id, const gedcom::GSource& source) {
  const gedcom::CitingDetails& citing = source.extras.citing.get();
  if (!citing.source_template) return {};
  auto read = core::parse_source_template_json(*citing.source_template);
  // The reader only keeps JSON objects; one that is no template stays in the
  // kept details and links nothing.
  if (!read) return {};
  core::SourceTemplate source_template = std::move(*read);
  QVL_TRY_AS(existing, store::templates::find_source_template(context.doc, source_template.id),
             store::format_store_error);
  // An equal template, built-in or custom, is linked as it is: writing it
  // again would turn a built-in one into a custom one.
  if (!existing || !core::source_templates_equal(*existing, source_template)) {
    if (existing) {
      QVL_TRY_AS(uuid, store::new_uuid_v4(), store::format_store_error);
      source_template.id = "imported-" + uuid;
    }
    auto stored = store::templates::upsert_custom_template_unrecorded(context.doc, source_template);
    if (!stored && stored.error().kind() == store::StoreError::Kind::Message) {
      context.tally.report.push_back("source " + source.xref + ": its template " + source_template.id +
                                     " was not imported: " + store::format_store_error(stored.error()));
      return {};
    }
    if (!stored) return std::unexpected(store::format_store_error(stored.error()));
  }
  QVL_CHECK_AS(store::templates::change_source_template_unrecorded(context.doc, source_id, source_template.id),
               store::format_store_error);
  QVL_TRY_AS(empty,
             store::templates::edit_source_template_fields_unrecorded(context.doc, source_id, citing.template_values),
             store::format_store_error);
  if (!empty.empty()) {
    std::string labels;
    for (const auto& label : empty) labels += (labels.empty() ? "" : ", ") + label;
    context.tally.report.push_back("source " + source.xref + ": the required field" + (empty.size() == 1 ? " " : "s ") +
                                   labels + " of template " + source_template.id +
                                   (empty.size() == 1 ? " is" : " are") +
                                   " empty; its values were stored without that check");
  }
  return {};
}

}  // namespace qvl::migrate::detail
