// The research-tag command bodies over the store's tag reads and edits.
#include "qvl/app/commands/attachments/tag_commands.hpp"

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/store/attachments/tag_edits.hpp"

namespace qvl::app::commands {

// Runs the research-tag commands against the open tree: the two reads go through read_open_tree
// with database_text as an extra argument, the three changes through edit_open_tree, which also
// takes the app handle. The store does the actual work inside the callbacks. Only create_tag has a
// step of its own, a name check ahead of the edit.
std::expected<std::vector<store::Tag>, std::string> list_tags(AppState& state) {
  return read_open_tree(
      state, [](store::TreeDocument& doc) { return store::list_tags(doc); }, &database_text);
}

std::expected<std::vector<store::Tag>, std::string> tags_for(store::LinkTarget target, AppState& state) {
  return read_open_tree(
      state, [&](store::TreeDocument& doc) { return store::tags_for(doc, target); }, &database_text);
}

std::expected<std::int64_t, std::string> create_tag(std::string name, std::optional<std::int64_t> color,
                                                    AppState& state, const AppHandle& app) {
  // A blank name is refused even in a window without a tree.
  auto checked = store::checked_tag_name(name);
  // This error arises outside edit_open_tree, so it has to be turned into text here.
  if (!checked) return std::unexpected(store_error_to_string(checked.error()));
  // The edit gets the checked name, not the raw argument, so what the check returned is what the
  // store receives.
  return edit_open_tree(state, app,
                        [&](store::TreeDocument& doc) { return store::create_tag_edit(doc, *checked, color); });
}

std::expected<void, std::string> link_tag(std::int64_t tag_id, store::LinkTarget target, AppState& state,
                                          const AppHandle& app) {
  return edit_open_tree(state, app,
                        [&](store::TreeDocument& doc) { return store::link_tag_edit(doc, tag_id, target); });
}

std::expected<void, std::string> unlink_tag(std::int64_t tag_id, store::LinkTarget target, AppState& state,
                                            const AppHandle& app) {
  return edit_open_tree(state, app,
                        [&](store::TreeDocument& doc) { return store::unlink_tag_edit(doc, tag_id, target); });
}

}  // namespace qvl::app::commands
