// The GEDCOM import and merge commands: one road for both, differing only in
// the exchange layer's call and the usage property `how`.
#include "qvl/app/commands/exchange/gedcom_import_commands.hpp"

#include <optional>
#include <utility>

#include "qvl/app/shell/app_state.hpp"
#include "qvl/app/updates/import_usage_events.hpp"
#include "qvl/migrate/gedcom_merge.hpp"
#include "qvl/store/schema/record_counts.hpp"

namespace qvl::app::commands {

namespace {

using Stats = migrate::GedcomImportStats;
using ExchangeCall = std::expected<Stats, std::string> (*)(store::TreeDocument&, const std::string&,
                                                           migrate::OutsideMedia);

// Persons and citations of the tree; none when counting fails, which only
// costs the usage event its exact figures.
struct Counts {
  std::int64_t persons = 0;
  std::int64_t citations = 0;
};

std::optional<Counts> count(store::TreeDocument& tree) {
  auto counts = store::count_tree_records(tree);
  if (!counts) return std::nullopt;
  return Counts{counts->persons, counts->citations};
}

// Runs `exchange` on the calling window's tree while holding it, then, with
// the tree released, records the usage event and announces a success.
std::expected<Stats, std::string> bring_into_tree(std::string_view how, const std::string& path, ExchangeCall exchange,
                                                  migrate::OutsideMedia outside, AppState& state,
                                                  const AppHandle& app) {
  std::optional<Counts> before;
  std::optional<Counts> after;
  std::expected<Stats, std::string> result;
  {
    auto tree = lock_open_tree(state);
    if (!tree) {
      updates::track_gedcom_import_failed(how, path);
      return std::unexpected(std::move(tree.error()));
    }
    before = count(tree->document());
    result = exchange(tree->document(), path, outside);
    if (result && before) after = count(tree->document());
  }
  if (!result) {
    updates::track_gedcom_import_failed(how, path);
    return result;
  }
  const bool counted = before && after;
  updates::track_gedcom_imported(
      how, path, counted ? after->persons - before->persons : static_cast<std::int64_t>(result->individuals),
      counted ? after->citations - before->citations : 0, result->errors.size());
  emit_tree_changed(app);
  return result;
}

}  // namespace

migrate::OutsideMedia outside_media_choice(std::optional<bool> media_outside_folder) {
  return media_outside_folder.value_or(false) ? migrate::OutsideMedia::Followed : migrate::OutsideMedia::Refused;
}

std::expected<Stats, std::string> import_gedcom(std::string path, std::optional<bool> media_outside_folder,
                                                AppState& state, const AppHandle& app) {
  return bring_into_tree("import", path, &migrate::import_gedcom_file, outside_media_choice(media_outside_folder),
                         state, app);
}

std::expected<Stats, std::string> merge_gedcom(std::string path, std::optional<bool> media_outside_folder,
                                               AppState& state, const AppHandle& app) {
  return bring_into_tree("merge", path, &migrate::merge_gedcom_file, outside_media_choice(media_outside_folder), state,
                         app);
}

}  // namespace qvl::app::commands
