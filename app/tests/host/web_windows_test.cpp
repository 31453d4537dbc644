// The web host's window table on a clock the test moves: labels and tokens,
// the grace period of a page that went away, bounded event streams.
#include "qvl/app/host/web_windows.hpp"

#include <gtest/gtest.h>

namespace qvl::app::host {
namespace {

using namespace std::chrono_literals;
using Clock = WebWindows::Clock;

// Each test starts with an empty table and one fixed t0. Later moments are written as t0 plus an
// offset, so no test has to sleep through a grace period.
class WebWindowsTest : public ::testing::Test {
 protected:
  OpenedWindow open(std::optional<std::string_view> token = std::nullopt) {
    // The label maker advances the counter when it is called, so the numbers tell whether the
    // table asked for a label: the second page gets "tree-1" because "main" was given without
    // asking.
    return windows.open_for_page(
        token, [this] { return "tree-" + std::to_string(++counter); }, t0);
  }

  WebWindows windows;
  Clock::time_point t0 = Clock::now();
  int counter = 0;
};

TEST_F(WebWindowsTest, PagesGetMainThenNumberedLabelsAndAKnownTokenGivesItsWindowBack) {
  const auto first = open();
  const auto second = open();
  EXPECT_EQ(first.label, "main");
  EXPECT_EQ(second.label, "tree-1");
  EXPECT_EQ(first.token.size(), 32u);
  EXPECT_NE(first.token, second.token);
  EXPECT_EQ(open(second.token).label, "tree-1");
  // A token of the usual length that belongs to no window counts as a new page. Its label is
  // "tree-2", not "tree-3", because the page that came back just before asked for no label.
  EXPECT_EQ(open(std::string(32, '0')).label, "tree-2");
  EXPECT_EQ(windows.label_of(first.token), "main");
  EXPECT_EQ(windows.label_of(""), std::nullopt);

  // With "main" gone, the next new page is "main" again.
  ASSERT_TRUE(windows.remove("main"));
  EXPECT_EQ(open().label, "main");

  // A window the program opened is claimed by its token.
  const std::string token = windows.add("tree-9", "Smith — Quorvel", t0);
  EXPECT_EQ(open(token).label, "tree-9");
  EXPECT_EQ(windows.title("tree-9"), "Smith — Quorvel");
}

TEST_F(WebWindowsTest, APageThatWentAwayKeepsItsWindowOnlyThroughTheGracePeriod) {
  const auto page = open();
  auto stream = windows.attach_stream(page.token);
  ASSERT_TRUE(stream);
  EXPECT_TRUE(windows.expire(t0 + 1h).empty()) << "a connected page never expires";

  // Reload: the stream drops, the page comes back with its token in time.
  windows.detach_stream(stream, t0);
  EXPECT_TRUE(stream->ended());
  EXPECT_TRUE(windows.expire(t0 + close_grace - 1ms).empty());
  // The maker's "x" must not appear: a page with a known token keeps the label it had.
  EXPECT_EQ(windows
                .open_for_page(
                    page.token, [] { return std::string("x"); }, t0 + 1s)
                .label,
            "main");
  auto again = windows.attach_stream(page.token);
  ASSERT_TRUE(again);
  // With a stream attached again, the countdown begun by the detach at t0 no longer counts.
  EXPECT_TRUE(windows.expire(t0 + 1h).empty());

  // The close beacon, and nothing after it.
  ASSERT_TRUE(windows.page_leaving(page.token, t0 + 2h));
  EXPECT_TRUE(windows.expire(t0 + 2h + close_grace - 1ms).empty());
  // The end of the period is inclusive: the window is kept one millisecond before it and gone
  // exactly at it.
  EXPECT_EQ(windows.expire(t0 + 2h + close_grace), std::vector<std::string>{"main"});
  EXPECT_TRUE(again->ended());
  EXPECT_FALSE(windows.contains("main"));
  EXPECT_FALSE(windows.page_leaving(page.token, t0));

  // A page that never connects has the first-connect allowance.
  const auto silent = open();
  // The allowance runs from the time given to open_for_page, which is t0 here, although the calls
  // before it used later times.
  EXPECT_TRUE(windows.expire(t0 + first_connect_grace - 1ms).empty());
  EXPECT_EQ(windows.expire(t0 + first_connect_grace), std::vector<std::string>{silent.label});
}

TEST_F(WebWindowsTest, EventsGoToTheNamedWindowAndAStuckReaderIsDropped) {
  const auto main = open();
  const auto other = open();
  auto main_stream = windows.attach_stream(main.token);
  auto other_stream = windows.attach_stream(other.token);
  windows.send("tree-1", event_wire("menu-command", R"({"id":"x"})"));
  windows.send(std::nullopt, event_wire("windows-changed", "null"));
  EXPECT_EQ(main_stream->take(0ms), "event: windows-changed\ndata: null\n\n");
  EXPECT_EQ(other_stream->take(0ms),
            "event: menu-command\ndata: {\"id\":\"x\"}\n\nevent: windows-changed\ndata: null\n\n");
  // An empty string means a live stream with nothing queued; nullopt, further down, means the
  // stream has ended.
  EXPECT_EQ(main_stream->take(0ms), "");

  // The take above emptied the queue, and this loop sends one event more than the limit. The extra
  // one ends the stream, and the ticks already queued are not delivered either.
  for (std::size_t i = 0; i <= stream_queue_limit; ++i) windows.send("main", event_wire("tick", "1"));
  EXPECT_TRUE(main_stream->ended());
  EXPECT_EQ(main_stream->take(0ms), std::nullopt);
  windows.send("tree-1", event_wire("tick", "2"));
  EXPECT_EQ(other_stream->take(0ms), "event: tick\ndata: 2\n\n") << "another window's reader is not held up";
}

TEST_F(WebWindowsTest, ASessionHoldsAtMostSixtyFourStreams) {
  const auto page = open();
  std::vector<std::shared_ptr<EventStream>> streams;
  for (std::size_t i = 0; i < max_event_streams; ++i) {
    streams.push_back(windows.attach_stream(page.token));
    ASSERT_TRUE(streams.back()) << i;
  }
  EXPECT_EQ(windows.attach_stream(page.token), nullptr);
  windows.detach_stream(streams.back(), t0);
  // Detaching gives the place back at once, so one more stream fits.
  EXPECT_NE(windows.attach_stream(page.token), nullptr);
  EXPECT_EQ(windows.attach_stream("forged"), nullptr);
}

}  // namespace
}  // namespace qvl::app::host
