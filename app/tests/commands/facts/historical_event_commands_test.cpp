// The historical-event command bodies: the seeded list, the year filter of
// the timelines, saving with the store's checks, and deleting with undo.
#include "qvl/app/commands/facts/historical_event_commands.hpp"

#include <gtest/gtest.h>

#include "commands/command_test.hpp"
#include "qvl/store/history/history.hpp"

namespace qvl::app::commands {
namespace {

using store::tools::HistoricalEvent;
using store::tools::HistoricalEventInput;
using testing::wire;

// Drives the commands that list, filter, save and delete historical events and checks the rows,
// undo steps and announcements that result. Events reach the table through the save command
// itself, so its trimming and year checks apply to the test data too. The helpers here save an
// event and forget its announcement, or reduce a year query to names, so that a test compares only
// what it is about. The year filter is tried on a table emptied first, because a new tree already
// holds events.
class HistoricalEventCommands : public testing::CommandTest {
 protected:
  // Adds an event and reads off the recorded announcements, so that a later check of events sees
  // only what the command under test sent. A refused save fails the test and answers -1.
  std::int64_t saved(HistoricalEventInput input) {
    auto id = save_historical_event(std::nullopt, std::move(input), state, app);
    EXPECT_TRUE(id.has_value()) << (id ? "" : id.error());
    (void)events();
    return id.value_or(-1);
  }

  // The names come back in the order the command gives them, so comparing two lists checks the
  // order as well as the choice. A failed query is reported and gives an empty list.
  std::vector<std::string> names_within(std::int32_t from, std::int32_t to) {
    std::vector<std::string> names;
    auto kept = historical_events_within(from, to, state);
    EXPECT_TRUE(kept.has_value()) << (kept ? "" : kept.error());
    for (const auto& event : kept.value_or(std::vector<HistoricalEvent>{})) names.push_back(event.name);
    return names;
  }
};

TEST_F(HistoricalEventCommands, ANewTreeListsTheSeededEventsEarliestFirst) {
  auto events_listed = list_historical_events(state);
  ASSERT_TRUE(events_listed.has_value()) << events_listed.error();
  ASSERT_FALSE(events_listed->empty());
  // The comparison is by start year alone, so events that begin in the same year may stand in
  // either order.
  EXPECT_TRUE(
      std::is_sorted(events_listed->begin(), events_listed->end(),
                     [](const HistoricalEvent& a, const HistoricalEvent& b) { return a.start_year < b.start_year; }));
  const HistoricalEvent& first = events_listed->front();
  // The values come from the row itself; what is fixed here is the member names, their order and
  // that a seeded event is not hidden.
  EXPECT_EQ(wire(first), R"({"id":)" + std::to_string(first.id) + R"(,"name":)" + wire(first.name) +
                             R"(,"start_year":)" + std::to_string(first.start_year) + R"(,"end_year":)" +
                             wire(first.end_year) + R"(,"place":)" + wire(first.place) + R"(,"description":)" +
                             wire(first.description) + R"(,"hidden":false})");
  EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
}

TEST_F(HistoricalEventCommands, TheTimelinesKeepVisibleEventsOverlappingTheRange) {
  // The seeded events would otherwise turn up in the ranges below.
  exec("DELETE FROM historical_event");
  // The events are not saved in year order, so the expected lists also show that the filter sorts
  // by start year.
  saved({"Early war", 1845, 1852, "", "", false});
  saved({"Census", 1860, std::nullopt, "", "", false});
  saved({"Late war", 1861, 1865, "", "", false});
  saved({"Hidden treaty", 1855, std::nullopt, "", "", true});
  saved({"Single year", 1858, 1858, "", "", false});
  struct Case {
    std::int32_t from;
    std::int32_t to;
    std::vector<std::string> kept;
  };
  // An event is kept if it starts no later than "to" and ends no earlier than "from". For
  // 1850-1860, the early war (1845-1852) overlaps the start and the census of 1860 meets the last
  // year, while the late war of 1861 is too late and the hidden treaty of 1855 is left out. An
  // event without an end year lasts only its start year: the census is missing from 1866-1900. For
  // 1864-1862, the late war passes as 1861 <= 1862 and 1865 >= 1864.
  const Case cases[] = {
      {1850, 1860, {"Early war", "Single year", "Census"}},
      {1858, 1858, {"Single year"}},
      {1866, 1900, {}},
      {1864, 1862, {"Late war"}},  // from above to: only an event spanning the gap
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to));
    EXPECT_EQ(names_within(c.from, c.to), c.kept);
  }
  EXPECT_EQ(list_historical_events(state).value().size(), 5U);  // the hidden one is listed
}

TEST_F(HistoricalEventCommands, SaveAndDeleteAreStepsThatAnnounce) {
  // The blanks around name and place are there to be trimmed; the stored text is checked below.
  auto id = expect_announced([&] {
    return save_historical_event(std::nullopt, {"  Gold rush ", 1848, 1855, " California ", "", false}, state, app);
  });
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(last_step(), "workspace|Add historical event");
  EXPECT_EQ(text("SELECT name || '|' || place FROM historical_event WHERE id=" + std::to_string(*id)),
            "Gold rush|California");
  // With an id the same row is edited and its id is answered again. Setting hidden here also gives
  // the undo check at the end a value to recognise.
  auto same = expect_announced([&] {
    return save_historical_event(*id, {"Gold rush", 1848, 1855, "California", "", true}, state, app);
  });
  EXPECT_EQ(same.value_or(-1), *id);
  EXPECT_EQ(last_step(), "workspace|Edit historical event");

  expect_announced([&] { return delete_historical_event(*id, state, app); });
  EXPECT_EQ(last_step(), "workspace|Delete historical event");
  EXPECT_EQ(text("SELECT COUNT(*) FROM historical_event WHERE id=" + std::to_string(*id)), "0");
  // One undo must bring back the deleted row and no more: it returns under its old id and with
  // hidden still 1, so the edit before the deletion is not undone.
  with_tree([](store::TreeDocument& doc) { ASSERT_TRUE(store::undo_step(doc).has_value()); });
  EXPECT_EQ(text("SELECT hidden FROM historical_event WHERE id=" + std::to_string(*id)), "1");
}

TEST_F(HistoricalEventCommands, RefusalsChangeNothingAndAnnounceNothing) {
  // This row gives the later cases a real id to work from.
  const std::int64_t id = saved({"Gold rush", 1848, std::nullopt, "", "", false});
  struct Case {
    std::optional<std::int64_t> id;
    HistoricalEventInput input;
    std::string refusal;
  };
  // Start years run from 1 to 9999, so 0 and 10000 are the nearest values outside. An end year of
  // 10000 gets the same message as one before the start, though it lies after it. The last case
  // edits an id that has no row.
  const Case cases[] = {
      {std::nullopt, {"  ", 1900, std::nullopt, "", "", false}, "Give the historical event a name"},
      {std::nullopt, {"Zero", 0, std::nullopt, "", "", false}, "Enter the year the event began (1\u20139999)"},
      {std::nullopt, {"Far", 10000, std::nullopt, "", "", false}, "Enter the year the event began (1\u20139999)"},
      {std::nullopt, {"Back", 1900, 1899, "", "", false}, "The end year must be the same as or after the start year"},
      {std::nullopt, {"Long", 1900, 10000, "", "", false}, "The end year must be the same as or after the start year"},
      {id + 100, {"Gone", 1900, std::nullopt, "", "", false}, "The historical event no longer exists"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    expect_refused([&] { return save_historical_event(c.id, c.input, state, app); }, c.refusal);
  }
  expect_refused([&] { return delete_historical_event(id + 100, state, app); },
                 "The historical event no longer exists");
  WindowScope no_tree("tree-1");
  // The id does exist in the tree, so this shows that the missing tree is reported, not a missing
  // event.
  expect_refused([&] { return delete_historical_event(id, state, app); }, "no tree is open");
  expect_refused([&] { return list_historical_events(state); }, "no tree is open");
  expect_refused([&] { return historical_events_within(1800, 1900, state); }, "no tree is open");
}

}  // namespace
}  // namespace qvl::app::commands
