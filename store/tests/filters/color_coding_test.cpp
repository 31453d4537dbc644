// Colour codes (validation, labels, order, undo) and the marks they give on
// the four-generation family of filter_tree_fixture.hpp.
#include "qvl/store/filters/color_coding.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "filters/filter_tree_fixture.hpp"
#include "qvl/json/reader.hpp"
#include "qvl/store/filters/color_coding_json.hpp"
#include "qvl/store/filters/color_marks.hpp"
#include "qvl/store/history/history.hpp"

namespace qvl::store {
namespace {

using test_support::FamilyTree;
using Colors = std::vector<std::string>;

// Saves colour codes through the store calls and checks three things: the list that comes back,
// the label and number of history steps, and the marks worked out for the family. The helpers here
// read the history table directly, so a test can tell a save that recorded a step from one that
// changed nothing. Codes build up within a test, so the order of the saves decides both the labels
// and the order of the stored list. The tests after the fixture class need no tree: they pin the
// JSON forms and the rule for keeping reasons.
class ColorCodes : public FamilyTree {
 protected:
  std::string last_label() { return scalar("SELECT label FROM op_history ORDER BY seq DESC LIMIT 1"); }
  std::string steps() { return scalar("SELECT COUNT(*) FROM op_history"); }
  // Returns the whole list of codes after the save, not just the one saved. A failed save is
  // reported here and gives an empty list, so the calling test runs on and its own comparisons
  // fail too.
  std::vector<ColorCode> save(std::int64_t person, Scheme scheme, Colors colors, bool with_descendants = false) {
    auto saved = save_color_code(doc(), person, scheme, std::move(colors), with_descendants);
    EXPECT_TRUE(saved) << test_support::error_text(saved);
    return saved ? *saved : std::vector<ColorCode>{};
  }
  // Collects one person's marks by colour, so a test can look up a colour without depending on
  // mark order. A person without marks gives an empty map, and looking up an absent colour with []
  // gives an empty list rather than an error.
  std::map<std::string, std::vector<ColorMarkReason>> marks_of(const std::vector<PersonColorMarks>& all,
                                                               std::int64_t person) {
    std::map<std::string, std::vector<ColorMarkReason>> out;
    for (const auto& p : all)
      if (p.id == person)
        for (const auto& m : p.marks) out[m.color] = m.reasons;
    return out;
  }
};

TEST_F(ColorCodes, ValidationComesBeforeTheTree) {
  struct Case {
    std::int64_t person;
    Scheme scheme;
    Colors colors;
    const char* message;
  };
  // The first five rows use Bob, who exists, so their messages come from the colours alone. The
  // last has no colours, which is a valid way to clear a code, so it gets as far as the person
  // lookup and fails there.
  const Case cases[] = {
      {bob, Scheme::Person, {"red", "red"}, "A person can have each of the eight colors once."},
      {bob, Scheme::Person, {"Red"}, "Unknown color: Red"},
      {bob, Scheme::Ancestors, {"red", "mauve"}, "Unknown color: mauve"},
      {bob, Scheme::Descendants, {"red", "blue"}, "This color code takes one color."},
      {bob,
       Scheme::FourColor,
       {"red", "blue", "green"},
       "Four-color ancestors need one color for each of the four lines."},
      {999, Scheme::Person, {}, "person not found"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(test_support::error_text(save_color_code(doc(), c.person, c.scheme, c.colors, false)), c.message);
  // A refused save leaves no step in the history.
  EXPECT_EQ(steps(), "0");
}

TEST_F(ColorCodes, LabelsOrderAndNoOpSaves) {
  struct Step {
    std::int64_t person;
    Scheme scheme;
    Colors colors;
    bool with_descendants;
    const char* label;
  };
  // Each row acts on what the rows before it left. Going from red to red and blue is an addition,
  // so the label names blue alone; swapping the two or dropping one is a "Set" of the full new
  // list. Tom's second row keeps the colour and changes just the flag, which gives the vaguer
  // "Change Color for Ancestors". Four equal colours are accepted for the four lines, unlike a
  // repeated colour in the person scheme.
  const Step script[] = {
      {bob, Scheme::Person, {"red"}, false, "Add Red Color"},
      {bob, Scheme::Person, {"red", "blue"}, false, "Add Blue Color"},
      {bob, Scheme::Person, {"blue", "red"}, false, "Set Blue, Red Colors"},
      {bob, Scheme::Person, {"blue"}, false, "Set Blue Color"},
      {bob, Scheme::Person, {"purple", "green"}, false, "Set Violet, Green Colors"},
      {tom, Scheme::Ancestors, {"lightBlue"}, true, "Set Light Blue Color for Ancestors and Ancestors' Descendants"},
      {tom, Scheme::Ancestors, {"lightBlue"}, false, "Change Color for Ancestors"},
      {tom, Scheme::FourColor, {"red", "red", "red", "red"}, false, "Set Colors for Ancestors To Red, Red, Red, Red"},
      {adam, Scheme::Descendants, {"pink"}, true, "Set Pink Color for Descendants"},
      {tom, Scheme::Ancestors, {}, false, "Clear Color for Ancestors"},
      {tom, Scheme::FourColor, {}, false, "Clear All Colors for Ancestors"},
  };
  for (const auto& s : script) {
    save(s.person, s.scheme, s.colors, s.with_descendants);
    EXPECT_EQ(last_label(), s.label);
  }
  auto codes = read_color_codes(doc()).value();
  // Tom's two codes were cleared at the end of the script, which leaves Bob's person code and then
  // Adam's descendants code.
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[1], (ColorCode{adam, Scheme::Descendants, {"pink"}, false}));  // stored without descendants
  // The same code again keeps its place and records nothing; a changed one moves to the end.
  std::string before = steps();
  EXPECT_EQ(save(bob, Scheme::Person, {"purple", "green"}), codes);
  // Clearing a code that Zoe never had counts as no change, so the list and the step count stay as
  // they were.
  EXPECT_EQ(save(zoe, Scheme::Ancestors, {}), codes);
  EXPECT_EQ(steps(), before);
  // Bob's code stood before Adam's. Changing its colours puts it at the back, and the stored text
  // below shows the new order: Adam (1), then Bob (5).
  EXPECT_EQ(save(bob, Scheme::Person, {"green"}).back().person_id, bob);
  EXPECT_EQ(scalar("SELECT value FROM setting WHERE name = 'color_coding'"),
            R"([{"personId":1,"scheme":"descendants","colors":["pink"],"includeDescendants":false},)"
            R"({"personId":5,"scheme":"person","colors":["green"],"includeDescendants":false}])");
}

TEST_F(ColorCodes, ClearAllAndUndo) {
  // With nothing to clear the call still succeeds, but it records no step; otherwise the undo
  // calls below would meet an extra one.
  ASSERT_TRUE(clear_color_codes(doc()));
  EXPECT_EQ(steps(), "0");
  auto saved = save(bob, Scheme::Person, {"red"});
  ASSERT_TRUE(clear_color_codes(doc()));
  EXPECT_EQ(last_label(), "Clear All Colors");
  // Clearing removes the settings row itself instead of storing an empty list.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM setting WHERE name = 'color_coding'"), "0");
  // The first undo takes back the clearing, the second the save of red, and the redo then brings
  // that save back. The list is compared after each move.
  ASSERT_TRUE(undo_step(doc()));
  EXPECT_EQ(read_color_codes(doc()).value(), saved);
  ASSERT_TRUE(undo_step(doc()));
  EXPECT_TRUE(read_color_codes(doc()).value().empty());
  ASSERT_TRUE(redo_step(doc()));
  EXPECT_EQ(read_color_codes(doc()).value(), saved);
}

TEST_F(ColorCodes, StoredTextIsReadStrictly) {
  struct Case {
    const char* value;
    const char* error;
  };
  // Empty text is an error while an empty list is not. The last row shows what the reader
  // tolerates: an unknown key is skipped, and a missing includeDescendants reads as false.
  const Case cases[] = {
      {"", "Color coding is unreadable: EOF while parsing a value at line 1 column 0"},
      {"[]", ""},
      {R"([{"personId":5,"scheme":"person","colors":["red"],"extra":1}])", ""},
  };
  // The row has to exist before the loop, whose UPDATE would otherwise touch nothing. NULL is
  // tried first and fails on its column type, before any JSON is parsed.
  sql("INSERT INTO setting(name, value) VALUES('color_coding', NULL)");
  EXPECT_EQ(test_support::error_text(read_color_codes(doc())), "Invalid column type Null at index: 0, name: value");
  for (const auto& c : cases) {
    sql(std::string("UPDATE setting SET value = '") + c.value + "' WHERE name = 'color_coding'");
    auto read = read_color_codes(doc());
    EXPECT_EQ(read ? "" : read.error().text(), c.error) << c.value;
  }
  // Reads the text that the last case left in the row.
  EXPECT_EQ(read_color_codes(doc()).value(), (std::vector<ColorCode>{{bob, Scheme::Person, {"red"}, false}}));
}

TEST_F(ColorCodes, MarksOfEachScheme) {
  // A display name of white space alone must appear as "(unnamed)" in the reasons.
  sql("UPDATE person SET display_name = ' ' WHERE id = " + std::to_string(zoe));
  save(zoe, Scheme::Person, {"red", "blue"});
  save(cat, Scheme::Ancestors, {"green"});
  save(beth, Scheme::Descendants, {"yellow"});
  save(ned, Scheme::Ancestors, {"orange"}, true);
  auto marks = compute_color_marks(doc());
  ASSERT_TRUE(marks) << test_support::error_text(marks);
  // Strictly rising ids prove two things at once: the list is in id order and nobody is in it
  // twice.
  for (std::size_t i = 1; i < marks->size(); ++i) EXPECT_LT((*marks)[i - 1].id, (*marks)[i].id);

  auto zoes = marks_of(*marks, zoe);
  EXPECT_EQ(zoes["red"], (std::vector<ColorMarkReason>{{"Individual color for ", zoe, "(unnamed)", "", true, 1}}));
  EXPECT_EQ(zoes.size(), 2u);
  // The coded person's own reason puts the scheme in the text after the name, while an ancestor's
  // reason puts it before. Both carry the same count: Bob, Ann, Adam, Eve, Carl and Dora make 6,
  // without Cat.
  EXPECT_EQ(
      marks_of(*marks, cat)["green"],
      (std::vector<ColorMarkReason>{{"", cat, "Cat Smith", " (All ancestors of this person - 1 color)", true, 6}}));
  EXPECT_EQ(marks_of(*marks, carl)["green"],
            (std::vector<ColorMarkReason>{{"Ancestors of ", cat, "Cat Smith", "", false, 6}}));
  EXPECT_TRUE(marks_of(*marks, tom).count("green") == 0);
  EXPECT_EQ(marks_of(*marks, nia)["yellow"],
            (std::vector<ColorMarkReason>{{"Descendants of ", beth, "Beth Smith", "", false, 1}}));
  // Ned has no ancestors: only he is marked, counting nobody.
  EXPECT_EQ(marks_of(*marks, ned)["orange"],
            (std::vector<ColorMarkReason>{
                {"", ned, "Ned Lee", " (All ancestors of this person and their descendants - 1 color)", true, 0}}));
  // Nia is Ned's daughter, yet she gets no orange: the flag adds the descendants of his ancestors,
  // and he has none.
  EXPECT_TRUE(marks_of(*marks, nia).count("orange") == 0);
}

TEST_F(ColorCodes, AncestorsWithDescendantsAndFourLines) {
  // Ann's couple lists her first: she still heads the maternal lines.
  sql("UPDATE relationship SET person1_id = " + std::to_string(ann) + ", person2_id = " + std::to_string(bob) +
      " WHERE person1_id = " + std::to_string(bob) + " AND person2_id = " + std::to_string(ann));
  // The colours go to the lines in a fixed order: father's father, father's mother, mother's
  // father, mother's mother. Bob shares red with Adam, so that line counts 2, and Eve alone has
  // orange. Ann shares green with Carl, and Dora alone has blue: 2 + 1 + 2 + 1 gives the 6 in
  // Cid's own reason.
  save(cid, Scheme::FourColor, {"red", "orange", "green", "blue"});
  save(cid, Scheme::Ancestors, {"pink"}, true);
  auto marks = compute_color_marks(doc());
  ASSERT_TRUE(marks) << test_support::error_text(marks);
  // Gives the first reason for a colour, or a default one if the mark is missing, so that a
  // missing mark fails the comparison instead of reading past an empty list.
  auto reason_of = [&](std::int64_t person, const std::string& color) {
    auto m = marks_of(*marks, person)[color];
    return m.empty() ? ColorMarkReason{} : m.front();
  };
  EXPECT_EQ(reason_of(bob, "red"), (ColorMarkReason{"Paternal father's line of ", cid, "Cid Smith", "", false, 2}));
  EXPECT_EQ(reason_of(adam, "red").before, "Paternal father's line of ");
  EXPECT_EQ(reason_of(eve, "orange"), (ColorMarkReason{"Paternal mother's line of ", cid, "Cid Smith", "", false, 1}));
  EXPECT_EQ(reason_of(ann, "green").before, "Maternal father's line of ");
  EXPECT_EQ(reason_of(dora, "blue").persons, 1u);
  EXPECT_EQ(reason_of(cid, "red"),
            (ColorMarkReason{"", cid, "Cid Smith", " (All ancestors of this person - 4 colors)", true, 6}));
  // Ancestors with their descendants: Cid's sister, aunt and cousin, and Cid himself.
  // S = Bob, Ann, Adam, Eve, Carl, Dora and every descendant of theirs: 11 persons.
  EXPECT_EQ(reason_of(nia, "pink"),
            (ColorMarkReason{"Ancestors of ", cid, "Cid Smith", " and their descendants", false, 11}));
  EXPECT_EQ(reason_of(cid, "pink").own, true);
  // Zoe is Bob's other spouse, neither an ancestor of Cid nor a descendant of one, and marriage
  // alone gives no mark.
  EXPECT_TRUE(marks_of(*marks, zoe).empty());
}

TEST_F(ColorCodes, ReasonsKeepTheLatestThreeOnce) {
  ColorMarkMap marks;
  // After 1, 2, 3 and 4 the oldest reason is pushed out, leaving 2, 3, 4. The second 4 repeats a
  // reason already held and must not push out 2.
  for (std::int64_t coded : {1, 2, 3, 4, 4})
    add_color_mark(marks, 9, "red", {"Individual color for ", coded, "n", "", false, 1});
  ASSERT_EQ(marks[9].size(), 1u);
  std::vector<std::int64_t> kept;
  for (const auto& r : marks[9][0].reasons) kept.push_back(r.person_id);
  EXPECT_EQ(kept, (std::vector<std::int64_t>{2, 3, 4}));
}

}  // namespace
}  // namespace qvl::store

namespace qvl::store {
namespace {

TEST(ColorRecords, WrittenFormsAndSchemeNames) {
  json::Writer w;
  // The comparison is on the full text, so it fixes the key names and their order as well as the
  // values.
  w.value(std::vector<PersonColorMarks>{{7, {{"red", {{"Individual color for ", 7, "A", "", true, 1}}}}}});
  EXPECT_EQ(
      w.text(),
      R"([{"id":7,"marks":[{"color":"red","reasons":[{"before":"Individual color for ","personId":7,"name":"A","after":"","own":true,"persons":1}]}]}])");
  EXPECT_EQ(
      color_codes_to_json({{12, Scheme::FourColor, {"blue", "green", "red", "yellow"}, false}}),
      R"([{"personId":12,"scheme":"fourColor","colors":["blue","green","red","yellow"],"includeDescendants":false}])");
  EXPECT_EQ(json::read_text<Scheme>(R"("fourColor")").value(), Scheme::FourColor);
  // Scheme names are case-sensitive. Reading from text adds a position to the message: nine
  // letters and two quotes end at column 11.
  EXPECT_EQ(json::read_text<Scheme>(R"("fourcolor")").error(),
            "unknown variant `fourcolor`, expected one of `person`, `ancestors`, `fourColor`, `descendants`"
            " at line 1 column 11");
  EXPECT_EQ(color_display_name("purple"), "Violet");
  EXPECT_EQ(color_display_name("Purple"), "Unknown");
}

// The scheme argument arrives as a parsed value; the stored list is read
// from its text. Both take a scheme as its name or as {"name":null}.
TEST(ColorRecords, SchemeInStringAndObjectForm) {
  struct Case {
    const char* given;
    const char* scheme_or_error;
  };
  // The object form needs exactly one key with null as its value, so no key, two keys and a 1 are
  // all refused. These messages have no line or column, because the value was parsed before the
  // scheme was read from it.
  const Case cases[] = {
      {R"("fourColor")", "fourColor"},
      {R"({"fourColor":null})", "fourColor"},
      {R"({"FourColor":null})",
       "unknown variant `FourColor`, expected one of `person`, `ancestors`, `fourColor`, `descendants`"},
      {R"({"fourColor":1})", "invalid type: integer `1`, expected unit"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {R"({"person":null,"ancestors":null})", "invalid value: map, expected map with a single key"},
      {"3", "invalid type: integer `3`, expected string or map"},
  };
  for (const Case& c : cases) {
    auto parsed = json::parse(c.given);
    ASSERT_TRUE(parsed.has_value()) << c.given;
    auto scheme = json::read_value<Scheme>(*parsed);
    EXPECT_EQ(scheme ? std::string(json::wire_name(*scheme)) : scheme.error(), c.scheme_or_error) << c.given;
  }
  auto stored = json::read_text<std::vector<ColorCode>>(
      R"([{"personId":4,"scheme":{"fourColor":null},"colors":["red","red","red","red"]}])");
  ASSERT_TRUE(stored.has_value()) << stored.error();
  EXPECT_EQ(*stored, (std::vector<ColorCode>{{4, Scheme::FourColor, {"red", "red", "red", "red"}, false}}));
}

}  // namespace
}  // namespace qvl::store
