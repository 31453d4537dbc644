// The historical-event command bodies: each hands its arguments to the
// store's event rows and edits under the calling window's tree.
#include "qvl/app/commands/facts/historical_event_commands.hpp"

#include "qvl/app/commands/tree_work.hpp"

namespace qvl::app::commands {

namespace {
// Lists historical events, either without bounds or within a pair of them, and saves or deletes a
// single one. The two queries go through read_open_tree, while the save and the delete go through
// edit_open_tree, which also receives the app handle. A store failure reaches the caller as text.
constexpr std::string_view delete_label = "Delete historical event";
}  // namespace

std::expected<std::vector<store::tools::HistoricalEvent>, std::string> list_historical_events(AppState& state) {
  return read_open_tree(state, [](store::TreeDocument& doc) { return store::tools::historical_event_rows(doc); });
}

std::expected<std::vector<store::tools::HistoricalEvent>, std::string> historical_events_within(std::int32_t from,
                                                                                                std::int32_t to,
                                                                                                AppState& state) {
  // The bounds are two plain integers of the same type, so the compiler would not notice if their
  // order were swapped on the way to the store.
  return read_open_tree(
      state, [from, to](store::TreeDocument& doc) { return store::tools::historical_events_within(doc, from, to); });
}

std::expected<std::int64_t, std::string> save_historical_event(std::optional<std::int64_t> id,
                                                               store::tools::HistoricalEventInput input,
                                                               AppState& state, const AppHandle& app) {
  return edit_open_tree(
      state, app, [&](store::TreeDocument& doc) { return store::tools::save_historical_event_row(doc, id, input); });
}

std::expected<void, std::string> delete_historical_event(std::int64_t id, AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [id](store::TreeDocument& doc) -> std::expected<void, store::StoreError> {
    auto deleted = store::tools::delete_historical_event_edit(doc, delete_label, id);
    // Only the error is carried over. Whatever value a successful delete holds is dropped, since
    // the command's own success is empty.
    if (!deleted) return std::unexpected(std::move(deleted.error()));
    return {};
  });
}

}  // namespace qvl::app::commands
