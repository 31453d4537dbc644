// The citation edit commands: each holds the tree for one store edit.
// Saving an extra looks the citation up first, so a deleted citation is
// refused rather than given a row of its own; deleting one that is not there
// is refused too, so no change is announced.
#include "qvl/app/commands/sources/citation_edit_commands.hpp"

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/store/history/workspace_edit.hpp"
#include "qvl/store/sources/citation_edits.hpp"
#include "qvl/store/sources/note_and_citation_edits.hpp"
#include "qvl/store/sources/templates/templated_citations.hpp"

namespace qvl::app::commands {

using store::TreeDocument;

// Turns each citation request into one edit of the open tree. Most commands hand a lambda to
// edit_open_tree and answer what it yields, an id or nothing, or the error as text.
// save_citation_extra instead locks the tree itself, because its two steps word their failures
// differently, and so it must also announce the change itself.
std::expected<std::int64_t, std::string> create_citation(store::CitationInput input, AppState& state,
                                                         const AppHandle& app) {
  return edit_open_tree(state, app, [&](TreeDocument& doc) { return store::create_citation_edit(doc, input); });
}

std::expected<std::int64_t, std::string> save_citation(std::optional<std::int64_t> id, store::CitationInput input,
                                                       std::optional<std::string> template_id,
                                                       std::optional<std::map<std::string, std::string>> field_values,
                                                       std::optional<core::CitationExtra> extra, AppState& state,
                                                       const AppHandle& app) {
  return edit_open_tree(state, app, [&](TreeDocument& doc) {
    // Absent field values reach the store as an empty map, so it cannot tell "none sent" from
    // "sent empty". The id, template id and extra stay optional and keep that difference.
    return store::save_citation_checked(doc, id, input, template_id, field_values.value_or(core::TemplateValues{}),
                                        extra, true);
  });
}

std::expected<void, std::string> delete_citation(std::int64_t id, AppState& state, const AppHandle& app) {
  // The return type is spelled out because the early exit in QVL_CHECK and the final return need
  // not have the same type, which a lambda could not deduce.
  return edit_open_tree(state, app, [id](TreeDocument& doc) -> std::expected<void, store::StoreError> {
    QVL_CHECK(store::require_record(doc, "citation", id, "Citation"));
    return store::delete_citation_edit(doc, id);
  });
}

std::expected<void, std::string> link_citation(std::int64_t id, store::LinkTarget target, std::int64_t certainty,
                                               AppState& state, const AppHandle& app) {
  // Capturing by reference relies on the lambda running before edit_open_tree returns, since the
  // parameters it reads end with this call.
  return edit_open_tree(state, app,
                        [&](TreeDocument& doc) { return store::link_citation_edit(doc, id, target, certainty); });
}

std::expected<void, std::string> unlink_citation(std::int64_t id, store::LinkTarget target, AppState& state,
                                                 const AppHandle& app) {
  return edit_open_tree(state, app, [&](TreeDocument& doc) { return store::unlink_citation_edit(doc, id, target); });
}

std::expected<void, std::string> save_citation_extra(std::int64_t id, core::CitationExtra extra, AppState& state,
                                                     const AppHandle& app) {
  {
    // The hold lasts until the closing brace of this block, and doc refers into it, so neither may
    // be used after the block.
    auto tree = lock_open_tree(state);
    if (!tree) return std::unexpected(std::move(tree.error()));
    TreeDocument& doc = tree->document();
    // The look-up is the body's own query: its SQLite failure reads without
    // the store's "database: " prefix.
    auto exists = store::require_record(doc, "citation", id, "Citation");
    if (!exists) return std::unexpected(exists.error().text());
    // The look-up and this write share one hold, so another command that takes the tree lock
    // cannot delete the citation between them.
    auto saved = store::citation_extra_edit(doc, id, extra);
    if (!saved) return std::unexpected(store_error_to_string(saved.error()));
  }
  // Reached only when both steps succeeded, and placed after the block so that the tree is no
  // longer held by this call when the change is announced.
  emit_tree_changed(app);
  return {};
}

std::expected<std::int64_t, std::string> save_templated_citation(std::int64_t master_source_id, std::string template_id,
                                                                 std::map<std::string, std::string> field_values,
                                                                 AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [&](TreeDocument& doc) {
    return store::templates::insert_templated_citation(doc, master_source_id, template_id, field_values);
  });
}

}  // namespace qvl::app::commands
