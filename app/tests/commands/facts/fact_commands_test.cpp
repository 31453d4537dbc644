// The fact command bodies on a tree file: the checks of a typed date and
// place and when they run, the kept-date path of an edit, the death fact
// that marks couples, the reads, and what each refusal leaves behind.
#include "qvl/app/commands/facts/fact_commands.hpp"

#include <gtest/gtest.h>

#include "commands/command_test.hpp"
#include "qvl/core/date_entry.hpp"
#include "qvl/store/families/couple_edits.hpp"
#include "qvl/store/people/privatize.hpp"
#include "qvl/store/sources/note_and_citation_edits.hpp"

namespace qvl::app::commands {
namespace {

using store::FactInput;
using testing::wire;

// Both messages are compared in full, so the escaped characters must give the same bytes as the
// commands' own texts.
const std::string empty_place_text =
    "Enter a place. Enter a place as Locality, Region, Country \u2014 e.g. Copenhagen, Denmark or Uppsala, Sweden "
    "(each part must be a real place name).";
const std::string privatized_text = "This tree is privatized. Turn off File \u2192 Privatize File to make changes.";

// Ann and Bob exist before each test. input() builds a fact for Ann, added() stores it through the
// real command, and stored() reads the row back with SQL, so a test does not rely on a command's
// answer to learn what was written.
class FactCommands : public testing::CommandTest {
 protected:
  FactCommands() : ann_(add_person("Ann", "Lee")), bob_(add_person("Bob", "Lee")) {}

  // An absent value and an empty one differ for the place: std::nullopt means no place, while ""
  // is refused with empty_place_text. For the date, blank text counts as no date.
  FactInput input(std::optional<std::string> date, std::optional<std::string> place, std::string tag = "BIRT") {
    FactInput in;
    in.owner = {core::TargetKind::Person, ann_};
    in.tag = std::move(tag);
    in.date_text = std::move(date);
    in.place = std::move(place);
    return in;
  }

  // Stores a fact as the starting point of a test and drops its event, so that later checks see
  // later calls alone. A failed add is reported and gives -1, and the test carries on.
  std::int64_t added(FactInput in) {
    auto id = add_fact(std::move(in), state, app);
    EXPECT_TRUE(id.has_value()) << (id ? "" : id.error());
    (void)events();
    return id.value_or(-1);
  }

  // "date|place name" of a fact as stored.
  std::string stored(std::int64_t id) {
    // The LEFT JOIN keeps a fact that has no place. Each COALESCE is needed because joining text
    // with NULL gives NULL in SQL, which would lose the other half of the result too.
    return text(
        "SELECT COALESCE(f.date_text,'<none>') || '|' || COALESCE(p.name,'<none>') FROM fact f "
        "LEFT JOIN place p ON p.id=f.place_id WHERE f.id=" +
        std::to_string(id));
  }

  std::int64_t ann_;
  std::int64_t bob_;
};

TEST_F(FactCommands, AddStoresTheNormalFormsAndAnnounces) {
  struct Case {
    std::optional<std::string> date;
    std::optional<std::string> place;
    std::string stored;
  };
  // Parts of a place are trimmed and empty ones dropped, so " Copenhagen ,  , Denmark " becomes
  // "Copenhagen, Denmark". In dates the month gets a capital and the qualifier upper case: "dec"
  // turns into "Dec", "abt" into "ABT".
  const Case cases[] = {
      {" 4 dec 1850 ", " Copenhagen ,  , Denmark ", "4 Dec 1850|Copenhagen, Denmark"},
      {"   ", std::nullopt, "<none>|<none>"},
      {std::nullopt, "Uppsala,   Sweden", "<none>|Uppsala, Sweden"},
      {"abt 1850", "Uppsala, Sweden", "ABT 1850|Uppsala, Sweden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    auto id = expect_announced([&] { return add_fact(input(c.date, c.place), state, app); });
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(stored(*id), c.stored);
    EXPECT_EQ(last_step(), "add_fact|Add fact");
  }
}

// add_fact checks the typed texts before it takes the tree, so their
// messages reach a window without a tree; update_fact checks them once the
// tree is held, so there the frame's text comes first.
TEST_F(FactCommands, WhenTheTypedTextsAreChecked) {
  // Asked from core instead of spelled out, because this test is about when the check runs and not
  // about its wording.
  const std::string bad_date = core::normalize_date_input("32 Foo 1850").error();
  struct Case {
    std::optional<std::string> date;
    std::optional<std::string> place;
    std::string add_in_tree;
    std::string add_without_tree;
  };
  const Case cases[] = {
      {"32 Foo 1850", "Uppsala, Sweden", bad_date, bad_date},
      {"32 Foo 1850", "", bad_date, bad_date},  // the date is reported first
      {"1850", "", empty_place_text, empty_place_text},
      {"1850", "Uppsala, Sweden", "<success>", "no tree is open"},
  };
  const std::int64_t fact = added(input("1850", std::nullopt));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.add_in_tree);
    // The valid case would really add a fact here, so inside the tree it is skipped; it serves to
    // show the "no tree is open" answer below.
    if (c.add_in_tree != "<success>") {
      expect_refused([&] { return add_fact(input(c.date, c.place), state, app); }, c.add_in_tree);
      expect_refused([&] { return update_fact(fact, input(c.date, c.place), std::nullopt, state, app); },
                     c.add_in_tree);
    }
    // Calls now come from a window that shows no tree. The scope ends with each pass of the loop,
    // which puts the next case back in the main window.
    WindowScope no_tree("tree-1");
    expect_refused([&] { return add_fact(input(c.date, c.place), state, app); }, c.add_without_tree);
    // The same bad texts that add_fact reports from this window are not reached here: update_fact
    // stops at the missing tree first.
    expect_refused([&] { return update_fact(fact, input(c.date, c.place), false, state, app); }, "no tree is open");
  }
}

TEST_F(FactCommands, AnEditKeepsTheStoredDateOnlyWhenAsked) {
  const std::int64_t fact = added(input("4 Dec 1850", "Uppsala, Sweden"));
  struct Case {
    std::optional<std::string> date;
    std::optional<bool> preserve;
    std::string stored;
  };
  // With preserve set, the typed date is not even read, so "not a date at all" passes and the
  // stored date stays. The place is still taken from the input and brought to its normal form,
  // from "Copenhagen,Denmark" to "Copenhagen, Denmark".
  const Case cases[] = {
      {"not a date at all", true, "4 Dec 1850|Copenhagen, Denmark"},
      {std::nullopt, true, "4 Dec 1850|Copenhagen, Denmark"},  // the private-flag toggle sends no date
      {"1900", false, "1900|Copenhagen, Denmark"},
      {std::nullopt, std::nullopt, "<none>|Copenhagen, Denmark"},  // absent counts as false: the date is cleared
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Restores the date directly in the table, since the last two cases overwrite it. Each case
    // then starts from the same date, whatever their order.
    exec("UPDATE fact SET date_text='4 Dec 1850' WHERE id=" + std::to_string(fact));
    expect_announced([&] { return update_fact(fact, input(c.date, "Copenhagen,Denmark"), c.preserve, state, app); });
    EXPECT_EQ(stored(fact), c.stored);
    EXPECT_EQ(last_step(), "update_fact|Edit fact");
  }
  // The kept-date path still checks the place, and finds the fact only
  // among the input owner's facts.
  expect_refused([&] { return update_fact(fact, input("x", ""), true, state, app); }, empty_place_text);
  // The fact is Ann's but the input names Bob. Both calls are refused with different texts:
  // keeping the date means looking up the stored fact under Bob first, which finds none, while the
  // plain edit reports an attempt to move the fact.
  FactInput other = input("1850", std::nullopt);
  other.owner.id = bob_;
  expect_refused([&] { return update_fact(fact, other, true, state, app); }, "fact not found");
  expect_refused([&] { return update_fact(fact, other, false, state, app); },
                 "A fact edit cannot move it to a different person or couple.");
}

// A date of another calendar, imported as GEDCOM wrote it, comes back from
// the date field unchanged when only the place is edited.
TEST_F(FactCommands, AnotherCalendarsDateIsCommittedAgainAsStored) {
  // The samples cover a calendar written with and without the @#D…@ escape, a qualifier in front
  // of it, and a FROM … TO period with a calendar on both ends.
  for (const char* date : {"@#DHEBREW@ 1 TSH 5780", "HEBREW 1 TSH 5780", "ABT @#DHEBREW@ ELL 5779",
                           "@#DFRENCH R@ 18 BRUM 8", "FROM FRENCH_R 1 VEND 1 TO FRENCH_R 5 COMP 1"}) {
    SCOPED_TRACE(date);
    const std::int64_t fact = added(input("1850", "Uppsala, Sweden"));
    // Written by SQL so that the row holds the text exactly as given, without passing through
    // add_fact's own check.
    exec("UPDATE fact SET date_text='" + std::string(date) + "' WHERE id=" + std::to_string(fact));
    // preserve is false, so the date takes the ordinary route through the check and must come out
    // of it unchanged, not merely be skipped.
    expect_announced([&] { return update_fact(fact, input(date, "Copenhagen,Denmark"), false, state, app); });
    EXPECT_EQ(stored(fact), std::string(date) + "|Copenhagen, Denmark");
  }
}

TEST_F(FactCommands, RefusalsChangeNothingAndAnnounceNothing) {
  // Created while the tree still accepts changes; the privatized half of the test needs an
  // existing fact to edit, delete and prefer.
  const std::int64_t fact = added(input("1850", std::nullopt));
  FactInput missing_owner = input("1850", std::nullopt);
  // No person has the id 999, and the date is a good one, so the owner is what gets refused. The
  // calls after it use 999 as a fact id in the same way.
  missing_owner.owner.id = 999;
  expect_refused([&] { return add_fact(missing_owner, state, app); },
                 "The selected record no longer exists in this tree");
  expect_refused([&] { return delete_fact(999, state, app); }, "fact not found");
  expect_refused([&] { return set_preferred_fact(999, state, app); }, "fact not found");
  expect_refused([&] { return save_death_fact(999, input("1900", std::nullopt, "DEAT"), true, state, app); },
                 "fact not found");

  // From here on the ids exist and the dates are readable, so the privatized state alone can cause
  // the refusals. The ASSERT works inside the lambda because that returns void; a failure leaves
  // the lambda, not the test.
  with_tree([](store::TreeDocument& doc) { ASSERT_TRUE(store::switch_privatized(doc, true).has_value()); });
  (void)events();
  expect_refused([&] { return add_fact(input("1850", std::nullopt), state, app); }, privatized_text);
  expect_refused([&] { return update_fact(fact, input("1851", std::nullopt), false, state, app); }, privatized_text);
  expect_refused([&] { return delete_fact(fact, state, app); }, privatized_text);
  expect_refused([&] { return set_preferred_fact(fact, state, app); }, privatized_text);
  expect_refused([&] { return save_death_fact(std::nullopt, input("1900", std::nullopt, "DEAT"), false, state, app); },
                 privatized_text);
}

// Every window that shows the tree hears of the change, whichever of them
// made it, named in byte order ("tree-10" before "tree-2").
TEST_F(FactCommands, ASharedTreeIsAnnouncedToEveryWindowShowingIt) {
  // Shared as tree-2 first and tree-10 second, so the expected order of names cannot come from the
  // order in which the windows joined.
  state.windows.share_window_tree("main", "tree-2");
  state.windows.share_window_tree("main", "tree-10");
  // The change is made from a second window, yet the single event names the main window as well.
  WindowScope second("tree-2");
  auto id = add_fact(input("1850", std::nullopt), state, app);
  ASSERT_TRUE(id.has_value()) << id.error();
  EXPECT_EQ(events(),
            (std::vector<host::RecordedEvent>{{"*", "tree-changed", R"({"windows":["main","tree-10","tree-2"]})"}}));
  EXPECT_EQ(stored(*id), "1850|<none>");
}

TEST_F(FactCommands, DeleteAndPreferAreOneStepEach) {
  const std::int64_t first = added(input("1850", std::nullopt));
  const std::int64_t second = added(input("1851", std::nullopt));
  expect_announced([&] { return set_preferred_fact(second, state, app); });
  EXPECT_EQ(last_step(), "prefer_fact|Make preferred fact");
  // Each entry reads id:preferred, so the expected text has 0 for the first fact and 1 for the
  // second.
  EXPECT_EQ(text("SELECT group_concat(id || ':' || preferred, ',') FROM fact ORDER BY id"),
            std::to_string(first) + ":0," + std::to_string(second) + ":1");
  expect_announced([&] { return delete_fact(second, state, app); });
  EXPECT_EQ(last_step(), "delete_fact|Delete fact");
  EXPECT_EQ(text("SELECT group_concat(id, ',') FROM fact"), std::to_string(first));
}

TEST_F(FactCommands, ADeathFactMarksTheOngoingCouples) {
  // Starts from a couple with status "Ongoing", linked through the store, so no command has
  // touched it before the death fact is saved. A failed link gives -1.
  const std::int64_t couple = with_tree(
      [&](store::TreeDocument& doc) { return store::link_spouse_edit(doc, ann_, bob_, "Ongoing").value_or(-1); });
  // A new death fact checks its date whatever preserveDate says.
  expect_refused(
      [&] { return save_death_fact(std::nullopt, input("32 Foo 1900", std::nullopt, "DEAT"), true, state, app); },
      core::normalize_date_input("32 Foo 1900").error());

  auto saved = expect_announced([&] {
    return save_death_fact(std::nullopt, input("2 jan 1900", std::nullopt, "DEAT"), std::nullopt, state, app);
  });
  ASSERT_TRUE(saved.has_value());
  // relationships lists the couples this very call marked. Ann's one couple is in it, and its
  // status reads "deceased" below.
  EXPECT_EQ(wire(*saved),
            R"({"id":)" + std::to_string(saved->id) + R"(,"relationships":[)" + std::to_string(couple) + "]}");
  EXPECT_EQ(stored(saved->id), "2 Jan 1900|<none>");
  EXPECT_EQ(text("SELECT status FROM relationship WHERE id=" + std::to_string(couple)), "deceased");

  // Saving the same fact again finds the couple already marked, so the list is empty. As an edit
  // with preserveDate set, it keeps "2 Jan 1900" despite the text "unreadable" and still adds the
  // new place.
  auto again = expect_announced(
      [&] { return save_death_fact(saved->id, input("unreadable", "Uppsala, Sweden", "DEAT"), true, state, app); });
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(wire(*again), R"({"id":)" + std::to_string(saved->id) + R"(,"relationships":[]})");
  EXPECT_EQ(stored(saved->id), "2 Jan 1900|Uppsala, Sweden");
}

TEST_F(FactCommands, NotesOfAFact) {
  const std::int64_t fact = added(input("1850", std::nullopt));
  with_tree([&](store::TreeDocument& doc) {
    for (const char* text : {"first", "second"})
      ASSERT_TRUE(store::add_note_edit(doc, {core::TargetKind::Fact, fact}, "", text, false, "plain").has_value());
  });
  auto notes = fact_notes(fact, state);
  ASSERT_TRUE(notes.has_value());
  ASSERT_EQ(notes->size(), 2U);
  // Notes come back in the order of their ids, so the one added first leads.
  EXPECT_LT((*notes)[0].id, (*notes)[1].id);
  EXPECT_EQ(wire((*notes)[0]), R"({"id":)" + std::to_string((*notes)[0].id) + R"(,"target":{"kind":"fact","id":)" +
                                   std::to_string(fact) +
                                   R"(},"category":"","text":"first","private":false,"format":"plain"})");
  // An unknown fact id is no error for this read: it gives an empty list, unlike the edits, which
  // answer "fact not found".
  EXPECT_EQ(wire(fact_notes(999, state).value()), "[]");
  EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
  WindowScope no_tree("tree-1");
  EXPECT_EQ(fact_notes(fact, state).error(), "no tree is open");
}

TEST_F(FactCommands, CompletionsAreLimitedAndClamped) {
  // Gives Ann 60 further names, Name01 to Name60. That is more than the highest limit of 50, so
  // the cap can be seen at work.
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<60) "
      "INSERT INTO person_name(person_id, given, surname) SELECT " +
      std::to_string(ann_) + ", printf('Name%02d', i), 'Lee' FROM n");
  struct Case {
    std::optional<std::int64_t> limit;
    std::size_t answered;
  };
  // Without a limit 12 values are answered; any other limit is brought into the range 1 to 50, so
  // 0 and -5 give 1 and 500 gives 50. The typed "name" matches "Name01", so case does not matter.
  const Case cases[] = {{std::nullopt, 12}, {0, 1}, {-5, 1}, {1, 1}, {50, 50}, {500, 50}};
  for (const auto& c : cases) {
    // -1000 marks the case without a limit in the trace; no case uses it as a real limit.
    SCOPED_TRACE(c.limit.value_or(-1000));
    auto values = fastfield_values("given", "name", std::nullopt, c.limit, state);
    ASSERT_TRUE(values.has_value()) << values.error();
    EXPECT_EQ(values->size(), c.answered);
  }
  // The surname stands in 62 name rows, those of Ann and Bob and the 60 added above, but is
  // offered once.
  EXPECT_EQ(fastfield_values("surname", "l", std::nullopt, std::nullopt, state).value(),
            std::vector<std::string>{"Lee"});
  EXPECT_EQ(fastfield_values("place", "l", std::nullopt, std::nullopt, state).error(), "unknown fastfield place");
  EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
  WindowScope no_tree("tree-1");
  EXPECT_EQ(fastfield_values("given", "n", std::nullopt, std::nullopt, state).error(), "no tree is open");
}

// Uses no fixture, because date_check takes just the text and two options and needs neither an
// open tree nor a window.
TEST(DateCheckCommand, AnswersOneOfThreeShapesWithoutATree) {
  struct Case {
    std::string text;
    std::optional<bool> month_first;
    std::optional<std::int32_t> cutoff;
    std::string json;
  };
  const std::string bad = core::normalize_date_input("32 Foo 1850").error();
  // The last three cases take their expected answer from core, so they check that the options are
  // passed on: an absent month_first must act as false, and the cutoff must arrive as given. Blank
  // text gives nulls and no notes, even with both options set.
  const Case cases[] = {
      {"", std::nullopt, std::nullopt, R"({"normalized":null,"error":null,"notes":[]})"},
      {"   ", true, 1752, R"({"normalized":null,"error":null,"notes":[]})"},
      {"32 Foo 1850", std::nullopt, std::nullopt, R"({"normalized":null,"error":)" + wire(bad) + R"(,"notes":[]})"},
      {"4 dec 1850", std::nullopt, std::nullopt, R"({"normalized":"4 Dec 1850","error":null,"notes":[]})"},
      {"4/12/20", std::nullopt, std::nullopt, wire(core::check_date_input("4/12/20", {false, std::nullopt}))},
      {"4/12/20", true, std::nullopt, wire(core::check_date_input("4/12/20", {true, std::nullopt}))},
      {"2 Feb 1700", std::nullopt, 1752, wire(core::check_date_input("2 Feb 1700", {false, 1752}))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(wire(date_check(c.text, c.month_first, c.cutoff)), c.json);
  }
  // Month-first and day-first readings of one numeric date differ.
  EXPECT_NE(wire(date_check("4/12/20", true, std::nullopt)), wire(date_check("4/12/20", std::nullopt, std::nullopt)));
  EXPECT_EQ(date_check("4/12/20", true, std::nullopt).normalized, "12 Apr 2020");
  // The year 1700 lies before the cutoff of 1752, and the answer must carry at least one note
  // about the date.
  EXPECT_FALSE(date_check("2 Feb 1700", std::nullopt, 1752).notes.empty());
}

}  // namespace
}  // namespace qvl::app::commands
