// Add, save and delete of place records as workspace edits. The hierarchy
// comparison of a save flattens comma-joined parts first, so rewriting the
// same parts in another shape does not cost the place its verified mark.
#include "qvl/store/places/place_edits.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/place_text.hpp"
#include "qvl/core/record_codes.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/attachments/attachments.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store {

namespace {

// Splits every element at its commas, trims each piece and drops empty ones, keeping the order.
// {"Leeds, Yorkshire", "England"} and {"Leeds", "Yorkshire, England"} both give Leeds, Yorkshire,
// England, so write_place sees no change between them. The result serves the comparison alone; the
// list is stored in the shape it was given.
std::vector<std::string> flat_parts(const std::vector<std::string>& list) {
  std::vector<std::string> parts;
  for (const std::string& element : list) {
    std::size_t start = 0;
    // The bound is inclusive so that start may equal the size after a trailing comma. For "a," the
    // second pass takes an empty piece at 2, which is dropped, and start becomes 3, past the size
    // of 2, which ends the loop.
    while (start <= element.size()) {
      std::size_t comma = element.find(',', start);
      if (comma == std::string::npos) comma = element.size();
      std::string_view piece = core::trim_white_space(std::string_view(element).substr(start, comma - start));
      if (!piece.empty()) parts.emplace_back(piece);
      start = comma + 1;
    }
  }
  return parts;
}

// Null text, text that does not parse and JSON other than an array all read as an empty list. The
// third parse argument turns exceptions off, so bad text yields a discarded value that fails the
// is_array test.
std::vector<std::string> stored_hierarchy(const std::optional<std::string>& text) {
  if (!text) return {};
  auto parsed = nlohmann::json::parse(*text, nullptr, false);
  if (!parsed.is_array()) return {};
  std::vector<std::string> list;
  for (const auto& element : parsed) {
    // One element that is not a string empties the whole result, rather than comparing a list with
    // a gap in it.
    if (!element.is_string()) return {};
    list.push_back(element.get<std::string>());
  }
  return list;
}

// A missing value passes, so callers that need one must test for it themselves. The limit is
// inclusive: with 90, both 90 and -90 pass and 90.5 fails. NaN and infinities fail the isfinite
// test.
bool valid_coordinate(const std::optional<double>& value, double limit) {
  return !value || (std::isfinite(*value) && std::fabs(*value) <= limit);
}

// Dumps compact JSON. The replace handler puts U+FFFD in place of invalid UTF-8, where the default
// handler would throw.
std::string json_list(const std::vector<std::string>& list) {
  return nlohmann::json(list).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// Parses the text into parts, joins them again with ", " and looks that name up before it creates
// anything. The joined name is used for both the lookup and the creation, so spacing in the input
// does not decide which place is found.
std::expected<std::int64_t, StoreError> add_place_edit(TreeDocument& doc, std::string_view text) {
  auto parts = core::parse_place_input(text);
  if (!parts) return std::unexpected(StoreError::message(parts.error()));
  std::string name;
  for (const std::string& part : *parts) {
    if (!name.empty()) name += ", ";
    name += part;
  }
  QVL_TRY(lookup, doc.cached("SELECT id FROM place WHERE name=?1"));
  QVL_CHECK(lookup->bind(name));
  QVL_TRY(found, lookup->step());
  // A known name returns its id here, before run_workspace_edit is called, so it makes no
  // workspace edit.
  if (found) return lookup->row().get_i64(0);

  // The row has no id until the edit body creates it. The scope holds new_id by reference, so a
  // snapshot taken after the body reads the created row; a copy would stay at -1 and miss it.
  std::int64_t new_id = -1;
  auto scope = [&new_id](TreeDocument& d) { return snapshot_rows(d, "place", "id=?1", {new_id}); };
  return run_workspace_edit(doc, "Add place", scope, [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
    QVL_TRY(created, get_or_create_place(d, name));
    if (!created) return std::unexpected(StoreError::message("Enter a place name"));
    new_id = *created;
    return new_id;
  });
}

namespace {

// The checks a place passes before any frame opens.
std::expected<void, StoreError> check_place_input(const Place& place) {
  // A name of white space alone counts as missing, because write_place stores the trimmed name.
  if (core::trim_white_space(place.name).empty()) return std::unexpected(StoreError::message("Place name is required"));
  if (!valid_coordinate(place.latitude, 90) || !valid_coordinate(place.longitude, 180))
    return std::unexpected(StoreError::message("Latitude must be \u221290\u202690; longitude \u2212180\u2026180"));
  // Each coordinate passes the range check when it is null, so 51.5 with no longitude gets this
  // far and is refused here.
  if (place.latitude.has_value() != place.longitude.has_value())
    return std::unexpected(StoreError::message("Enter both coordinates, or leave both blank"));
  return {};
}

// Writes one checked place inside the caller's frame.
std::expected<void, StoreError> write_place(TreeDocument& d, const Place& place) {
  // The trimmed name is both compared and stored, so added outer spaces are not a rename. It is a
  // view into place.name, which must stay alive until the update has run.
  const std::string_view name = core::trim_white_space(place.name);
  const std::int64_t id = place.id;
  QVL_TRY(read, d.cached("SELECT hierarchy_json FROM place WHERE id=?1"));
  QVL_CHECK(read->bind(id));
  QVL_TRY(exists, read->step());
  if (!exists) return std::unexpected(StoreError::message("Place no longer exists"));
  std::optional<std::string> stored_text;
  if (auto cell = read->row().get_optional_text(0)) stored_text = std::move(*cell);
  // The stored hierarchy has to be read before the UPDATE overwrites it. The flattened comparison
  // is done here and handed to the SQL as ?9.
  bool hierarchy_changed = flat_parts(stored_hierarchy(stored_text)) != flat_parts(place.hierarchy);
  std::string hierarchy = json_list(place.hierarchy);
  std::string alternates = json_list(place.alternate_names);
  // SQLite evaluates every right-hand side against the old row, so name<>?1 still sees the old
  // name although the same statement sets it. IS NOT compares nulls as values: null to null is no
  // change, while 51.5 to null clears the mark. A rename also drops the standardized name; display
  // name and alternates affect neither.
  QVL_TRY(changed,
          execute_cached(
              d,
              "UPDATE place SET standardized_name=CASE WHEN name<>?1 THEN NULL ELSE standardized_name END,"
              "locality_verified=CASE WHEN name<>?1 OR latitude IS NOT ?3 OR longitude IS NOT ?4 OR ?9 OR "
              "country_code IS NOT ?6 THEN 0 ELSE locality_verified END,name=?1,display_name=?2,latitude=?3,"
              "longitude=?4,hierarchy_json=?5,country_code=?6,alternate_names_json=?7,updated_at=datetime('now') "
              "WHERE id=?8",
              Params{name, place.display_name, place.latitude, place.longitude, hierarchy, place.country_code,
                     alternates, id, hierarchy_changed}
                  .span()));
  if (changed == 0) return std::unexpected(StoreError::message("Place no longer exists"));
  return {};
}

}  // namespace

// The input checks run first, so a rejected place never reaches run_workspace_edit. The scope
// covers the one place row, the only row write_place changes.
std::expected<std::int64_t, StoreError> save_place_edit(TreeDocument& doc, const Place& place) {
  QVL_CHECK(check_place_input(place));
  const std::int64_t id = place.id;
  auto scope = [id](TreeDocument& d) { return snapshot_rows(d, "place", "id=?1", {id}); };
  return run_workspace_edit(doc, "Save place", scope, [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
    QVL_CHECK(write_place(d, place));
    return id;
  });
}

std::expected<std::int64_t, StoreError> locate_places_edit(TreeDocument& doc, std::span<const Place> places) {
  nlohmann::json asked = nlohmann::json::array();
  for (const Place& place : places) {
    // Both coordinates are required here, unlike in a save, where a place may have none. One bad
    // entry refuses the whole list before anything is read or written.
    if (!place.latitude || !place.longitude || !valid_coordinate(place.latitude, 90) ||
        !valid_coordinate(place.longitude, 180))
      return std::unexpected(StoreError::message("Latitude must be \u221290\u202690; longitude \u2212180\u2026180"));
    asked.push_back(place.id);
  }
  // The run took minutes, perhaps: only places that still exist and still
  // have no valid coordinates are written, so a place located or deleted
  // by hand meanwhile keeps what the user did.
  QVL_TRY(open, collect_rows<std::int64_t>(
                    doc,
                    "SELECT id FROM place WHERE id IN (SELECT value FROM json_each(?1)) AND NOT (latitude IS NOT NULL "
                    "AND longitude IS NOT NULL AND abs(latitude)<=90 AND abs(longitude)<=180)",
                    {asked.dump()}, [](const Row& row) { return row.get_i64(0); }));
  // The pointers refer into the caller's span, which has to outlive the edit below.
  std::vector<const Place*> writes;
  for (const Place& place : places) {
    const bool unmapped = std::find(open.begin(), open.end(), place.id) != open.end();
    // When an id occurs twice in the list, the first entry wins and later ones are ignored.
    const bool repeated = std::any_of(writes.begin(), writes.end(), [&](const Place* w) { return w->id == place.id; });
    if (unmapped && !repeated) writes.push_back(&place);
  }
  if (writes.empty()) return 0;
  // The ids are built again from writes, so the snapshots cover just the rows that will be
  // written, not every place asked for.
  nlohmann::json ids = nlohmann::json::array();
  for (const Place* place : writes) ids.push_back(place->id);
  const std::string ids_text = ids.dump();
  const std::string label = "Locate " + std::to_string(writes.size()) + (writes.size() == 1 ? " place" : " places");
  auto scope = [&ids_text](TreeDocument& d) {
    return snapshot_rows(d, "place", "id IN (SELECT value FROM json_each(?1))", {ids_text});
  };
  return run_workspace_edit(doc, label, scope, [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
    // COALESCE keeps the stored country code when the entry has none; the coordinates are replaced
    // in any case.
    for (const Place* place : writes) {
      // New coordinates clear the verified mark, as a save does.
      QVL_CHECK(execute_cached(d,
                               "UPDATE place SET latitude=?2,longitude=?3,country_code=COALESCE(?4,country_code),"
                               "locality_verified=0,updated_at=datetime('now') WHERE id=?1",
                               Params{place->id, place->latitude, place->longitude, place->country_code}.span()));
    }
    // Counts the places written, not those asked for: five entries with one repeat and one already
    // located give 3.
    return static_cast<std::int64_t>(writes.size());
  });
}

// Collects the place row and its attachments in one snapshot, since delete_place_edit removes
// both.
std::expected<nlohmann::json, StoreError> snapshot_deleted_place(TreeDocument& doc, std::int64_t id) {
  QVL_TRY(snapshot, snapshot_rows(doc, "place", "id=?1", {id}));
  const LinkTarget target{core::TargetKind::Place, id};
  QVL_CHECK(snapshot_attachments(snapshot, doc, {&target, 1}, attachment_tables));
  return snapshot;
}

// The facts are counted inside the edit, before anything is deleted, so a place in use keeps its
// attachments too. The scope uses snapshot_deleted_place, so it covers the attachment rows as well
// as the place.
std::expected<std::int64_t, StoreError> delete_place_edit(TreeDocument& doc, std::string_view label, std::int64_t id) {
  auto scope = [id](TreeDocument& d) { return snapshot_deleted_place(d, id); };
  return run_workspace_edit(doc, label, scope, [id](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
    QVL_TRY(users, d.cached("SELECT COUNT(*) FROM fact WHERE place_id=?1"));
    QVL_CHECK(users->bind(id));
    QVL_TRY(counted, users->step());
    if (!counted) return std::unexpected(StoreError::no_rows());
    QVL_TRY(facts, users->row().get_i64(0));
    if (facts > 0)
      return std::unexpected(
          StoreError::message("This place is in use. Move its facts to another place before deleting it."));
    const LinkTarget target{core::TargetKind::Place, id};
    QVL_CHECK(delete_attachments(d, {&target, 1}, attachment_tables));
    QVL_TRY(deleted, execute_cached(d, "DELETE FROM place WHERE id=?1", Params{id}.span()));
    if (deleted != 1) return std::unexpected(StoreError::message("Place no longer exists"));
    return id;
  });
}

}  // namespace qvl::store
