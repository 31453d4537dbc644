// The Manage Relationships and parent-type review commands: each passes its
// arguments to one store query or edit.
#include "qvl/app/commands/families/relationship_review_commands.hpp"

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/base/expected_try.hpp"

namespace qvl::app::commands {

// Lists managed relationships by group, type and status, applies a type or status to a chosen set
// of keys, lists the candidates for a parent-nature review and marks one as reviewed. The bulk
// change makes its own announcement, once the tree has been let go and only when its count is not
// zero. The mark is handed to edit_open_tree together with the app handle.
std::expected<std::vector<store::ManagedRelationship>, std::string> manage_relationships_list(
    store::RelationshipGroup group, std::string rel_type, std::optional<std::string> status, AppState& state) {
  return read_open_tree(
      state, [&](store::TreeDocument& doc) { return store::manage_relationships_rows(doc, group, rel_type, status); });
}

std::expected<std::uint64_t, std::string> manage_relationships_apply(std::vector<store::RelationshipKey> keys,
                                                                     std::optional<std::string> rel_type,
                                                                     std::optional<std::string> status, AppState& state,
                                                                     const AppHandle& app) {
  // The type and the status are passed as optionals, so a value the caller left out stays distinct
  // from an empty text.
  QVL_TRY(changed, read_open_tree(state, [&](store::TreeDocument& doc) {
            return store::change_relationships_edit(doc, keys, rel_type, status);
          }));
  // A count of 0 returns success without waking the windows.
  if (changed != 0) emit_tree_changed(app);
  return static_cast<std::uint64_t>(changed);
}

std::expected<std::vector<store::ParentNatureAmbiguity>, std::string> parent_nature_ambiguities(
    std::optional<std::int64_t> child_id, AppState& state) {
  // A missing child id is passed on as missing and not replaced by a number.
  return read_open_tree(state,
                        [&](store::TreeDocument& doc) { return store::list_parent_nature_candidates(doc, child_id); });
}

std::expected<void, std::string> mark_parent_nature_reviewed(std::int64_t child_id, std::int64_t relationship_id,
                                                             AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) {
    return store::mark_parent_nature_reviewed_edit(doc, child_id, relationship_id);
  });
}

}  // namespace qvl::app::commands
