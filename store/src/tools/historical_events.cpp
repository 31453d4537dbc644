// Listing, checking, saving and deleting historical events. Each write runs
// in the workspace frame over the one row it touches, so undo and redo bring
// that row back from its snapshots.
#include "qvl/store/tools/historical_events.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store::tools {

namespace {

constexpr std::string_view missing_event = "The historical event no longer exists";

// The scope keeps a reference to the id and not its value, so each call reads the id as it is at
// that moment. The insert relies on this, as its id is known only after the row is written. The
// variable passed in must therefore outlive the scope.
WorkspaceScope event_scope(const std::int64_t& id) {
  return [&id](TreeDocument& d) { return snapshot_rows(d, "historical_event", "id=?1", {id}); };
}

// Reads by position, so it must stay in step with the select list in historical_event_rows. Only
// end_year may be NULL.
[[nodiscard]] std::expected<HistoricalEvent, StoreError> event_from_row(const Row& row) {
  HistoricalEvent event;
  QVL_TRY(id, row.get_i64(0));
  QVL_TRY(name, row.get_text(1));
  QVL_TRY(start, row.get_i32(2));
  QVL_TRY(end, row.get_optional_i32(3));
  QVL_TRY(place, row.get_text(4));
  QVL_TRY(description, row.get_text(5));
  QVL_TRY(hidden, row.get_i64(6));
  event.id = id;
  event.name = std::move(name);
  event.start_year = start;
  event.end_year = end;
  event.place = std::move(place);
  event.description = std::move(description);
  event.hidden = hidden != 0;
  return event;
}

// The input with its three texts trimmed, ready to be written.
HistoricalEventInput trimmed(const HistoricalEventInput& input) {
  HistoricalEventInput out = input;
  out.name = std::string(core::trim_white_space(input.name));
  out.place = std::string(core::trim_white_space(input.place));
  out.description = std::string(core::trim_white_space(input.description));
  return out;
}

}  // namespace

// An event without an end year sorts as if it ended in its start year, so a plain 1914 comes
// before 1914–1918. Equal years go by name without regard to ASCII case, and the id settles what
// is left, which keeps the order fixed.
std::expected<std::vector<HistoricalEvent>, StoreError> historical_event_rows(TreeDocument& doc) {
  return collect_rows<HistoricalEvent>(doc,
                                       "SELECT id, name, start_year, end_year, place, description, hidden\n"
                                       "  FROM historical_event ORDER BY start_year, COALESCE(end_year, start_year), "
                                       "name COLLATE NOCASE, id",
                                       {}, event_from_row);
}

// Keeps the events that are not hidden and overlap the span, both ends included. For 1900 to 1950,
// an event of 1890–1905 stays and so does one starting in 1950; one of 1890 without an end year
// counts as that year alone and goes. The order of historical_event_rows is kept.
std::expected<std::vector<HistoricalEvent>, StoreError> historical_events_within(TreeDocument& doc, std::int64_t from,
                                                                                 std::int64_t to) {
  QVL_TRY(events, historical_event_rows(doc));
  std::erase_if(events, [&](const HistoricalEvent& e) {
    return e.hidden || e.start_year > to || e.end_year.value_or(e.start_year) < from;
  });
  return events;
}

// Checks the input, trims it and then updates the row when an id is given or adds a new one. The
// range checks are made only here; the two edit functions below write what they are handed.
std::expected<std::int64_t, StoreError> save_historical_event_row(TreeDocument& doc, std::optional<std::int64_t> id,
                                                                  const HistoricalEventInput& input) {
  // Tested on the trimmed name, so a name of nothing but white space is refused as well.
  if (core::trim_white_space(input.name).empty())
    return std::unexpected(StoreError::message("Give the historical event a name"));
  if (input.start_year < 1 || input.start_year > 9999)
    return std::unexpected(StoreError::message("Enter the year the event began (1\u20139999)"));
  // A missing end year passes. With a start of 1914, an end of 1914 is accepted and 1913 is
  // refused.
  if (input.end_year && (*input.end_year < input.start_year || *input.end_year > 9999))
    return std::unexpected(StoreError::message("The end year must be the same as or after the start year"));
  const HistoricalEventInput values = trimmed(input);
  if (id) return update_historical_event_edit(doc, "Edit historical event", *id, values);
  return insert_historical_event_edit(doc, "Add historical event", values);
}

std::expected<std::int64_t, StoreError> insert_historical_event_edit(TreeDocument& doc, std::string_view label,
                                                                     const HistoricalEventInput& input) {
  // A placeholder that matches no ordinary row, so the scope finds nothing for the event until the
  // insert has set the real id.
  std::int64_t id = -1;
  return run_workspace_edit(
      doc, label, event_scope(id), [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
        QVL_CHECK(
            execute_sql(d,
                        "INSERT INTO historical_event(name, start_year, end_year, place, description, hidden)\n"
                        "  VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
                        {input.name, input.start_year, input.end_year, input.place, input.description, input.hidden}));
        // Has to be set inside the edit and straight after the INSERT: the scope reads this
        // variable, and a later insert on the connection would change the last row id.
        id = d.last_insert_rowid();
        return id;
      });
}

std::expected<std::int64_t, StoreError> update_historical_event_edit(TreeDocument& doc, std::string_view label,
                                                                     std::int64_t id,
                                                                     const HistoricalEventInput& input) {
  return run_workspace_edit(
      doc, label, event_scope(id), [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
        QVL_TRY(changed, execute_sql(d,
                                     "UPDATE historical_event SET name=?1, start_year=?2, end_year=?3, place=?4,\n"
                                     "  description=?5, hidden=?6 WHERE id=?7",
                                     {input.name, input.start_year, input.end_year, input.place, input.description,
                                      input.hidden, id}));
        // An UPDATE that matches no row is no error to SQLite, so the count is checked. SQLite
        // also counts a row whose values stay the same, so zero means that the row is gone.
        if (changed == 0) return std::unexpected(StoreError::message(std::string(missing_event)));
        return id;
      });
}

// Returns the id of the deleted row. The scope selects by that id, so the row can be captured only
// while it still exists.
std::expected<std::int64_t, StoreError> delete_historical_event_edit(TreeDocument& doc, std::string_view label,
                                                                     std::int64_t id) {
  return run_workspace_edit(doc, label, event_scope(id),
                            [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
                              QVL_TRY(deleted, execute_sql(d, "DELETE FROM historical_event WHERE id=?1", {id}));
                              // A second delete of the same event ends here with an error instead
                              // of passing as an edit that did nothing.
                              if (deleted == 0) return std::unexpected(StoreError::message(std::string(missing_event)));
                              return id;
                            });
}

void write_json(json::Writer& writer, const HistoricalEvent& event) {
  writer.begin_object();
  writer.member("id", event.id);
  writer.member("name", event.name);
  writer.member("start_year", event.start_year);
  writer.member("end_year", event.end_year);
  writer.member("place", event.place);
  writer.member("description", event.description);
  writer.member("hidden", event.hidden);
  writer.end_object();
}

}  // namespace qvl::store::tools
