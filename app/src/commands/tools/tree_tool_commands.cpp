// The tree clean-up commands over the store's tree tools.
#include "qvl/app/commands/tools/tree_tool_commands.hpp"

#include <utility>

#include "qvl/app/commands/tree_work.hpp"

namespace qvl::app::commands {

// Runs the store's clean-up tools on the calling window's open tree. The commands go through
// read_open_tree, which holds the tree for the whole run of the tool and turns a store failure
// into text, so a long compaction or replacement keeps other work on that tree waiting. Previews
// and their apply commands are separate calls with the tree released in between.
std::expected<store::tools::CompactionResult, std::string> compact_file(AppState& state) {
  return read_open_tree(state, [](store::TreeDocument& doc) { return store::tools::compact_tree(doc); });
}

std::expected<std::vector<store::tools::ChildOrderPreview>, std::string> sort_children_preview(AppState& state) {
  return read_open_tree(state, [](store::TreeDocument& doc) { return store::tools::child_sort_preview_rows(doc); });
}

// No preview rows are passed in: the order is worked out from the tree as it stands now, which may
// have changed since the preview.
std::expected<std::uint64_t, std::string> sort_children_apply(AppState& state) {
  return read_open_tree(state, [](store::TreeDocument& doc) { return store::tools::apply_child_sort(doc); });
}

std::expected<std::vector<store::tools::NameCasePreview>, std::string> convert_names_preview(core::NameCase name_case,
                                                                                             AppState& state) {
  return read_open_tree(state, [&](store::TreeDocument& doc) { return store::tools::surname_rows(doc, name_case); });
}

std::expected<std::uint64_t, std::string> convert_names_apply(core::NameCase name_case, AppState& state) {
  return read_open_tree(state, [&](store::TreeDocument& doc) { return store::tools::apply_name_case(doc, name_case); });
}

std::expected<std::vector<store::tools::ReplaceHit>, std::string> find_replace_preview(
    store::tools::FindReplace request, AppState& state) {
  return read_open_tree(state,
                        [&](store::TreeDocument& doc) { return store::tools::find_replace_matches(doc, request); });
}

// `only` reaches the store as given, so a missing list and an empty list remain different
// requests.
std::expected<std::uint64_t, std::string> find_replace_apply(store::tools::FindReplace request,
                                                             std::optional<std::vector<store::tools::ReplaceKey>> only,
                                                             AppState& state, const AppHandle& app) {
  auto replaced = read_open_tree(
      state, [&](store::TreeDocument& doc) { return store::tools::apply_find_replace(doc, request, only); });
  // This tests for success, not for the count: a result of 0 is announced too. The tree is already
  // released here.
  if (replaced) emit_tree_changed(app);
  return replaced;
}

}  // namespace qvl::app::commands
