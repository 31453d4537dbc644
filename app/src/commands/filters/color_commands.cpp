// The colour-coding commands over the store's colour codes and marks.
#include "qvl/app/commands/filters/color_commands.hpp"

#include <utility>

#include "qvl/app/commands/tree_work.hpp"

namespace qvl::app::commands {

// Reads the colour codes and the marks computed for people, stores a code for a person and clears
// the codes. Each command makes one store call inside read_open_tree, and set_color_code returns
// the list the store hands back.
std::expected<std::vector<store::ColorCode>, std::string> color_codes(AppState& state) {
  return read_open_tree(state, [](store::TreeDocument& doc) { return store::read_color_codes(doc); });
}

std::expected<std::vector<store::PersonColorMarks>, std::string> color_marks(AppState& state) {
  return read_open_tree(state, [](store::TreeDocument& doc) { return store::compute_color_marks(doc); });
}

std::expected<std::vector<store::ColorCode>, std::string> set_color_code(std::int64_t person_id, store::Scheme scheme,
                                                                         std::vector<std::string> colors,
                                                                         bool include_descendants, AppState& state,
                                                                         const AppHandle& app) {
  auto codes = read_open_tree(state, [&](store::TreeDocument& doc) {
    // The colours are moved out of the parameter, so this callback is good for a single run; a
    // second one would find the list in an unspecified state.
    return store::save_color_code(doc, person_id, scheme, std::move(colors), include_descendants);
  });
  // The announcement waits until read_open_tree has returned, because it tries for the tree's lock
  // itself.
  if (codes) emit_tree_changed(app);
  return codes;
}

std::expected<void, std::string> clear_all_colors(AppState& state) {
  return read_open_tree(state, [](store::TreeDocument& doc) { return store::clear_color_codes(doc); });
}

}  // namespace qvl::app::commands
