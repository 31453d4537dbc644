// The reference-number option commands. Setting the options is split into
// its locked part and the announcement, so the announcement never waits
// behind the tree it changed.
#include "qvl/app/commands/sources/reference_option_commands.hpp"

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/store/sources/templates/reference_numbers.hpp"

namespace qvl::app::commands {

std::expected<core::ReferenceOptions, std::string> reference_options(AppState& state) {
  return read_open_tree(state, [](store::TreeDocument& doc) { return store::templates::reference_options_of(doc); });
}

std::expected<void, std::string> set_reference_options_locked(const core::ReferenceOptions& options, AppState& state) {
  return read_open_tree(
      state, [&options](store::TreeDocument& doc) { return store::templates::store_reference_options(doc, options); });
}

std::expected<void, std::string> set_reference_options(core::ReferenceOptions options, AppState& state,
                                                       const AppHandle& app) {
  auto stored = set_reference_options_locked(options, state);
  if (stored) emit_tree_changed(app);
  return stored;
}

}  // namespace qvl::app::commands
