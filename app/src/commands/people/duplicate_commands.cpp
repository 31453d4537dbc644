// The duplicate and merge commands: each passes its arguments to one store
// query or edit; only the limit of the duplicate search has a default.
#include "qvl/app/commands/people/duplicate_commands.hpp"

#include "qvl/app/commands/tree_work.hpp"

namespace qvl::app::commands {

// Finds likely duplicates and candidates for a property, previews a merge and carries it out. The
// searches and the preview are reads of the open tree, and merge_persons is the one edit. Nothing
// ties an edit to an earlier preview: merge_persons works on the two ids it is given.
std::expected<std::vector<store::tools::DuplicatePair>, std::string> find_duplicates(std::optional<std::int64_t> limit,
                                                                                     AppState& state) {
  return read_open_tree(state, [&](store::TreeDocument& doc) {
    // Just a missing limit is replaced; 0 or a negative number reaches the store as given.
    return store::tools::duplicate_candidates(doc, limit.value_or(store::tools::default_duplicate_limit));
  });
}

std::expected<std::vector<store::tools::IndividualCandidate>, std::string> find_individual_candidates(
    std::string property, AppState& state) {
  return read_open_tree(
      state, [&](store::TreeDocument& doc) { return store::tools::individual_candidate_rows(doc, property); });
}

// Both ids have the same type, so a swapped pair compiles and previews the opposite merge. The
// order, kept person first, is the same in merge_persons.
std::expected<store::MergePreview, std::string> merge_preview(std::int64_t keep, std::int64_t duplicate,
                                                              AppState& state) {
  return read_open_tree(state,
                        [&](store::TreeDocument& doc) { return store::merge_preview_rows(doc, keep, duplicate); });
}

std::expected<store::MergeResult, std::string> merge_persons(std::int64_t keep, std::int64_t duplicate, AppState& state,
                                                             const AppHandle& app) {
  return edit_open_tree(state, app,
                        [&](store::TreeDocument& doc) { return store::merge_person_edit(doc, keep, duplicate); });
}

}  // namespace qvl::app::commands
