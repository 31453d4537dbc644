// Historical events: the listing order, the year-range selection, the
// checks of a save with their exact texts, and the history steps of adding,
// editing and deleting, with undo and redo.
#include "qvl/store/tools/historical_events.hpp"

#include <gtest/gtest.h>

#include "history/workspace_fixture.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::store::tools {
namespace {

using store::test_support::error_of;
using store::test_support::WorkspaceTree;

class HistoricalEvents : public WorkspaceTree {
 protected:
  // The seeded events are replaced by a small known list.
  void SetUp() override {
    // The ids do not follow the years or the names, so a listing in row order would not pass. The
    // list includes ties on the start year, events without an end year and one hidden event.
    exec(
        "DELETE FROM historical_event;"
        "INSERT INTO historical_event(id, name, start_year, end_year, place, description, hidden) VALUES"
        "(1, 'Great War', 1914, 1918, 'Europe', '', 0),"
        "(2, 'Assassination', 1914, NULL, 'Sarajevo', '', 0),"
        "(3, 'Coronation', 1911, NULL, '', '', 0),"
        "(4, 'boom', 1911, NULL, '', '', 0),"
        "(5, 'Boer War', 1899, 1902, '', '', 0),"
        "(6, 'Old feud', 1890, 1899, '', '', 0),"
        "(7, 'Secret', 1905, NULL, '', '', 1),"
        "(8, 'Census', 1910, NULL, '', '', 0)");
    // Starts each test with an empty history, so the tests can compare the undo depth with plain
    // zero.
    exec("DELETE FROM op_history");
  }

  // An error is reported as a failure and gives an empty list, so a test that expects no events
  // cannot pass because the query failed.
  std::vector<std::string> names(const std::expected<std::vector<HistoricalEvent>, StoreError>& events) {
    EXPECT_TRUE(events.has_value()) << error_of(events);
    std::vector<std::string> out;
    if (events)
      for (const auto& e : *events) out.push_back(e.name);
    return out;
  }

  // Leaves place and description empty and the event visible, so a case differs only in its name
  // and years.
  HistoricalEventInput input(std::string name, std::int32_t start, std::optional<std::int32_t> end) {
    return {std::move(name), start, end, "", "", false};
  }
};

TEST_F(HistoricalEvents, ListingOrderAndRecord) {
  // Ordered by start year, then by name without regard to case: "boom" stands before "Coronation"
  // in 1911. The hidden event is part of this listing.
  EXPECT_EQ(names(historical_event_rows(doc())),
            (std::vector<std::string>{"Old feud", "Boer War", "Secret", "Census", "boom", "Coronation", "Assassination",
                                      "Great War"}));
  auto events = historical_event_rows(doc());
  ASSERT_TRUE(events.has_value());
  json::Writer writer;
  writer.value(events->back());
  EXPECT_EQ(writer.text(),
            "{\"id\":1,\"name\":\"Great War\",\"start_year\":1914,\"end_year\":1918,\"place\":\"Europe\","
            "\"description\":\"\",\"hidden\":false}");
}

TEST_F(HistoricalEvents, WithinKeepsVisibleOverlappingEvents) {
  // Any overlap is enough: the Boer War began in 1899 but ran to 1902, and the census falls on the
  // last year of the range. The event of 1905 lies inside but is hidden.
  EXPECT_EQ(names(historical_events_within(doc(), 1900, 1910)), (std::vector<std::string>{"Boer War", "Census"}));
  // Both ends are inclusive: one event ends in 1899 and the other begins in it.
  EXPECT_EQ(names(historical_events_within(doc(), 1899, 1899)), (std::vector<std::string>{"Old feud", "Boer War"}));
  // An event without an end year covers its start year only; it does not run on into later ranges.
  EXPECT_EQ(names(historical_events_within(doc(), 1919, 2000)), (std::vector<std::string>{}));
}

TEST_F(HistoricalEvents, SaveRefusesBadInput) {
  struct Case {
    HistoricalEventInput input;
    std::string message;
  };
  // Years 0 and 10000 lie just outside the accepted 1 to 9999. An end year of 10000 does come
  // after the start, but the upper limit applies to it as well and shares the message.
  const std::vector<Case> cases = {
      {input(" \t", 1900, std::nullopt), "Give the historical event a name"},
      {input("X", 0, std::nullopt), "Enter the year the event began (1\u20139999)"},
      {input("X", 10000, std::nullopt), "Enter the year the event began (1\u20139999)"},
      {input("X", 1900, 1899), "The end year must be the same as or after the start year"},
      {input("X", 1900, 10000), "The end year must be the same as or after the start year"},
  };
  for (const Case& c : cases) {
    // Each case runs as an addition and as an edit of event 1, so both ways of saving must apply
    // the same checks and texts.
    EXPECT_EQ(error_of(save_historical_event_row(doc(), std::nullopt, c.input)), c.message);
    EXPECT_EQ(error_of(save_historical_event_row(doc(), 1, c.input)), c.message);
  }
  // The input itself is valid here, so the missing row is the only reason left to refuse.
  EXPECT_EQ(error_of(save_historical_event_row(doc(), 99, input("X", 1900, std::nullopt))),
            "The historical event no longer exists");
  EXPECT_EQ(error_of(delete_historical_event_edit(doc(), "Delete historical event", 99)),
            "The historical event no longer exists");
  EXPECT_EQ(count("SELECT COUNT(*) FROM historical_event"), 8);
  EXPECT_EQ(undo_depth(), 0);
}

TEST_F(HistoricalEvents, AddAcceptsTheLimitsAndTrims) {
  // Covers the lowest and the highest year, a missing end year and an end year equal to the start.
  for (auto [start, end] : std::vector<std::pair<std::int32_t, std::optional<std::int32_t>>>{
           {1, std::nullopt}, {9999, 9999}, {1900, 1900}}) {
    auto id = save_historical_event_row(doc(), std::nullopt, {"  Fair  ", start, end, " Leeds ", " big ", true});
    ASSERT_TRUE(id.has_value()) << error_of(id);
    // The missing end year is turned into 'none' in the SQL, since a NULL would make the whole
    // joined text NULL.
    EXPECT_EQ(text("SELECT name || '|' || place || '|' || description || '|' || hidden || '|' || "
                   "COALESCE(end_year, 'none') FROM historical_event WHERE id=" +
                   std::to_string(*id)),
              "Fair|Leeds|big|1|" + (end ? std::to_string(*end) : std::string("none")));
  }
  EXPECT_EQ(last_step(), "workspace|Add historical event");
  const std::string after = state({"historical_event"});
  undo();
  // Eight events from the set-up and three added make eleven; one undo takes back only the last
  // addition.
  EXPECT_EQ(count("SELECT COUNT(*) FROM historical_event"), 10);
  redo();
  EXPECT_EQ(state({"historical_event"}), after);
}

TEST_F(HistoricalEvents, EditHideAndDeleteAreUndoableSteps) {
  const std::string before = state({"historical_event"});
  // The stored values again: nothing to undo.
  ASSERT_TRUE(save_historical_event_row(doc(), 1, {"Great War", 1914, 1918, "Europe", "", false}).has_value());
  EXPECT_EQ(undo_depth(), 0);

  auto edited = save_historical_event_row(doc(), 1, {"Great War", 1914, 1918, "Europe", "", true});
  ASSERT_TRUE(edited.has_value()) << error_of(edited);
  EXPECT_EQ(*edited, 1);
  EXPECT_EQ(last_step(), "workspace|Edit historical event");
  // Two visible events fell in 1914 before the edit. Hiding the Great War takes it out of the
  // range query, while its row stays in the table.
  EXPECT_EQ(names(historical_events_within(doc(), 1914, 1914)), (std::vector<std::string>{"Assassination"}));
  const std::string hidden = state({"historical_event"});

  // The label is passed in by the caller and appears as the text of the history step below. On
  // success the call returns the id of the deleted event.
  auto deleted = delete_historical_event_edit(doc(), "Delete historical event", 2);
  ASSERT_TRUE(deleted.has_value()) << error_of(deleted);
  EXPECT_EQ(*deleted, 2);
  EXPECT_EQ(last_step(), "workspace|Delete historical event");
  // The undos run backwards through the two steps: first the deleted row returns, with the Great
  // War still hidden, then the hidden flag is cleared.
  undo();
  EXPECT_EQ(state({"historical_event"}), hidden);
  undo();
  EXPECT_EQ(state({"historical_event"}), before);
  // The first redo hides the Great War again and the second repeats the deletion, so event 2 is
  // gone once more.
  redo();
  redo();
  EXPECT_EQ(count("SELECT COUNT(*) FROM historical_event WHERE id=2"), 0);
}

}  // namespace
}  // namespace qvl::store::tools
