// The presentation and portrait command bodies over the store's listings
// and edits.
#include "qvl/app/commands/media/media_presentation_commands.hpp"

#include "qvl/app/commands/tree_work.hpp"

namespace qvl::app::commands {

// Passes presentations and person portraits between the caller and the store, listings through
// read_open_tree and changes through edit_open_tree. Each command runs one store operation on the
// open tree and keeps no state of its own.
std::expected<std::vector<store::Presentation>, std::string> media_presentations(AppState& state) {
  return read_open_tree(state, [](store::TreeDocument& doc) { return store::media_presentation_rows(doc); });
}

std::expected<void, std::string> media_save_presentation(store::Presentation input, AppState& state,
                                                         const AppHandle& app) {
  return edit_open_tree(state, app,
                        [&](store::TreeDocument& doc) { return store::save_media_presentation(doc, input); });
}

std::expected<std::vector<store::places::PersonPortrait>, std::string> person_portraits(
    std::vector<std::int64_t> person_ids, std::optional<bool> include_private, AppState& state) {
  return read_open_tree(state, [&](store::TreeDocument& doc) {
    // A missing flag counts as false, so private media has to be asked for explicitly.
    return store::places::list_person_portraits(doc, person_ids, include_private.value_or(false));
  });
}

std::expected<void, std::string> set_person_portrait(std::int64_t person_id, std::optional<std::int64_t> media_id,
                                                     AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) {
    // A missing media_id is handed on as missing, not replaced by a default, so the store can tell
    // it from a chosen item.
    return store::places::change_person_portrait(doc, person_id, media_id);
  });
}

}  // namespace qvl::app::commands
