// The place-resolution command bodies over the store's proposals and apply.
#include "qvl/app/commands/places/place_resolution_commands.hpp"

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/base/expected_try.hpp"

namespace qvl::app::commands {

std::expected<std::vector<store::places::Resolution>, std::string> place_resolution_preview(AppState& state) {
  return read_open_tree(state, [](store::TreeDocument& doc) { return store::places::place_resolution_rows(doc); });
}

std::expected<std::uint64_t, std::string> place_resolution_apply(std::vector<store::places::Resolution> rows,
                                                                 AppState& state, const AppHandle& app) {
  QVL_TRY(applied, edit_open_tree(state, app, [&](store::TreeDocument& doc) {
            return store::places::apply_place_resolution(doc, rows);
          }));
  // A count is never negative; the answer is written as an unsigned number.
  return static_cast<std::uint64_t>(applied);
}

}  // namespace qvl::app::commands
