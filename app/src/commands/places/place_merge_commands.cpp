// The place-merge command bodies over the store's merge edits and list.
#include "qvl/app/commands/places/place_merge_commands.hpp"

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/store/places/place_merge_edits.hpp"

namespace qvl::app::commands {

// Both ids are plain 64-bit integers, so swapping them would still compile: the first is the place
// to keep, the second its duplicate, in the order merge_places_edit takes them.
std::expected<void, std::string> merge_places(std::int64_t keep, std::int64_t duplicate, AppState& state,
                                              const AppHandle& app) {
  return edit_open_tree(state, app,
                        [&](store::TreeDocument& doc) { return store::merge_places_edit(doc, keep, duplicate); });
}

// Needs no AppHandle, as it goes through read_open_tree rather than the edit path the two changing
// commands use.
std::expected<std::vector<store::places::PlaceMerge>, std::string> place_merges(AppState& state) {
  return read_open_tree(state, [](store::TreeDocument& doc) { return store::places::list_place_merge_steps(doc); });
}

// Undoing a merge is itself an edit of the tree, so it takes the same edit_open_tree path as the
// merge; seq picks the merge step to revert.
std::expected<void, std::string> unmerge_places(std::int64_t seq, AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app,
                        [&](store::TreeDocument& doc) { return store::places::revert_place_merge(doc, seq); });
}

}  // namespace qvl::app::commands
