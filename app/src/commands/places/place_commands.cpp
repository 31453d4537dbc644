// The place command bodies over the store's place reads and edits.
#include "qvl/app/commands/places/place_commands.hpp"

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/places/place_edits.hpp"

namespace qvl::app::commands {

// Lists, saves, locates, creates and deletes places of the open tree, and reads a place's
// authority data and its usage. Reads go through read_open_tree and changes through
// edit_open_tree, each with one lambda that runs a single store operation or query. Several reads
// pass database_text to word their failures. Saving and deleting drop the value the store answers
// and report bare success.
void write_json(json::Writer& writer, const PlaceAuthority& authority) {
  writer.begin_object();
  writer.member("standardized_name", authority.standardized_name);
  writer.member("locality_verified", authority.locality_verified);
  writer.end_object();
}

std::expected<std::vector<store::Place>, std::string> list_places(std::optional<std::int64_t> limit, AppState& state) {
  // The limit goes to SQLite as it is: 0 lists nothing, a negative value
  // everything, as the front end's "all places" relies on.
  const std::int64_t rows = limit.value_or(default_place_list_limit);
  return read_open_tree(
      state,
      [&](store::TreeDocument& doc) {
        // The ordering is applied before the limit, so a limit of 10 gives the first ten places by
        // name. Places with equal names come in no fixed order.
        return store::collect_rows<store::Place>(
            doc,
            "SELECT id, name, display_name, latitude, longitude, hierarchy_json, country_code, alternate_names_json "
            "FROM place ORDER BY name LIMIT ?1",
            {rows}, [](const store::Row& row) -> std::expected<store::Place, store::StoreError> {
              return store::place_from_row(row);
            });
      },
      &database_text);
}

std::expected<void, std::string> save_place(store::Place input, AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) -> std::expected<void, store::StoreError> {
    // The answer is unpacked so that a failure leaves the lambda here; a success carries a value
    // this command does not hand on.
    QVL_TRY(saved, store::save_place_edit(doc, input));
    (void)saved;  // the command answers null, not the id it was given
    return {};
  });
}

// The whole list goes to the store as one edit, and the number answered is the store's own.
std::expected<std::int64_t, std::string> locate_places(std::vector<store::Place> places, AppState& state,
                                                       const AppHandle& app) {
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) { return store::locate_places_edit(doc, places); });
}

// Unlike save_place, this hands the store's number back to the caller.
std::expected<std::int64_t, std::string> create_place(std::string name, AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) { return store::add_place_edit(doc, name); });
}

std::expected<void, std::string> delete_place(std::int64_t id, AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) -> std::expected<void, store::StoreError> {
    // As in save_place, the unpacking is there for the failure path, and the value is dropped
    // because the return type carries none.
    QVL_TRY(deleted, store::delete_place_edit(doc, "Delete place", id));
    (void)deleted;  // the command answers null
    return {};
  });
}

// Expects the place to exist: an unknown id is a failure with a text, not an empty authority.
std::expected<PlaceAuthority, std::string> place_authority(std::int64_t id, AppState& state) {
  return read_open_tree(
      state,
      [&](store::TreeDocument& doc) {
        // No row is the access layer's "Query returned no rows".
        return store::query_row<PlaceAuthority>(
            doc, "SELECT standardized_name,locality_verified FROM place WHERE id=?1", {id},
            [](const store::Row& row) -> std::expected<PlaceAuthority, store::StoreError> {
              // The name may be NULL and is then answered as missing, so a place without a
              // standardized name is still a valid row.
              QVL_TRY(name, row.get_optional_text(0));
              QVL_TRY(verified, row.get_i64(1));
              // SQLite has no boolean type, so the flag is stored as an integer, and any value
              // other than 0 reads as verified.
              return PlaceAuthority{std::move(name), verified != 0};
            });
      },
      &database_text);
}

// Answers for a single place, in the same row type that media_usage gives for a media item.
std::expected<std::vector<store::UsageRow>, std::string> place_usage(std::int64_t id, AppState& state) {
  return read_open_tree(
      state, [&](store::TreeDocument& doc) { return store::places::place_fact_usage(doc, id); }, &database_text);
}

// Takes a list of places in one call, which spares a caller one place_usage call per place, and
// answers a row type of its own. Its failures take the default wording of read_open_tree.
std::expected<std::vector<store::places::PlaceScopeRow>, std::string> place_usage_scope(std::vector<std::int64_t> ids,
                                                                                        AppState& state) {
  return read_open_tree(state, [&](store::TreeDocument& doc) { return store::places::place_usage_rows(doc, ids); });
}

}  // namespace qvl::app::commands
