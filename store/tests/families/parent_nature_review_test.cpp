// The parent-nature review: the examination on open finds exactly the links
// that a recorded one-sided edit may have written by the old by-sex rule,
// runs once, and survives bad snapshot JSON; the list shows the candidates
// still to review; the reviewed mark is one undoable workspace step.
#include "qvl/store/families/parent_nature_review.hpp"

#include <gtest/gtest.h>

#include <cctype>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "history/history_fixture.hpp"
#include "qvl/store/families/couple_edits.hpp"

namespace qvl::store {
namespace {

using core::Sex;
using test_support::exec;
using test_support::ok;

// Checks how the examination picks out child links from op_history whose natures may have been
// written by sex instead of by partner slot, and how the list and the mark use its result. The
// tree has already been examined when a test body starts, so the setting holds an empty result. A
// test therefore builds its links and steps first, then calls rerun_upgrade, and only then reads
// candidates() or the list. Steps are written straight into op_history with record_step or made by
// real edits.
class ParentNatureReviewTest : public test_support::PersonTree {
 protected:
  std::string upgrade_value() {
    return scalar("SELECT value FROM setting WHERE name = '" + std::string(parent_nature_upgrade_setting) + "'");
  }

  // Forgets the examination so the next upgrade runs it again.
  void rerun_upgrade() {
    // With the row gone the tree counts as never examined; without the delete, the call below
    // would keep the stored value.
    exec(doc(), "DELETE FROM setting WHERE name = '" + std::string(parent_nature_upgrade_setting) + "'");
    ok(parent_nature_upgrade(doc()));
  }

  // Parsing and dumping again gives compact text with keys in alphabetical order, so the whole
  // array can be compared with a literal.
  std::string candidates() { return nlohmann::json::parse(upgrade_value())["candidates"].dump(); }

  // A step that took the link from the natures `before` to `after`.
  void record_step(std::string_view kind, std::string_view label, std::int64_t link,
                   std::pair<std::string, std::string> before, std::pair<std::string, std::string> after,
                   bool applied = true) {
    // Builds one snapshot; doubled braces are literal braces in fmt. Link 5 with adopted and birth
    // gives {"child_link":[{"father_nature":"adopted","id":5,"mother_nature":"birth"}]}.
    auto rows = [link](const std::pair<std::string, std::string>& natures) {
      return fmt::format(R"({{"child_link":[{{"father_nature":"{}","id":{},"mother_nature":"{}"}}]}})", natures.first,
                         link, natures.second);
    };
    exec(doc(), fmt::format("INSERT INTO op_history (kind, label, before_json, after_json, applied) "
                            "VALUES ('{}', '{}', '{}', '{}', {})",
                            kind, label, rows(before), rows(after), applied ? 1 : 0));
  }
};

TEST_F(ParentNatureReviewTest, ANewTreeIsExaminedOnItsFirstOpen) {
  std::string value = upgrade_value();
  const std::string head = R"({"candidates":[],"history_seq":0,"opened_at":")";
  // The 21 characters after the head are 19 for the time stamp and 2 for the closing quote and
  // brace. This must be an ASSERT, since the substr calls below count on the length.
  ASSERT_EQ(value.size(), head.size() + 21) << value;
  EXPECT_EQ(value.substr(0, head.size()), head);
  EXPECT_EQ(value.substr(value.size() - 2), "\"}");
  // datetime('now'): "YYYY-MM-DD HH:MM:SS".
  const std::string stamp = value.substr(head.size(), 19);
  const std::string shape = "dddd-dd-dd dd:dd:dd";
  for (std::size_t i = 0; i < shape.size(); ++i)
    EXPECT_TRUE(shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(stamp[i])) != 0 : stamp[i] == shape[i])
        << stamp;
  EXPECT_TRUE(ok(list_parent_nature_candidates(doc(), std::nullopt)).empty());
}

TEST_F(ParentNatureReviewTest, FindsOnlyOneSidedEditsThatTheOldRuleWouldHaveMade) {
  using Natures = std::pair<std::string, std::string>;
  // The father nature comes first, then the mother nature. Each step below starts from birth, so
  // father_adopted means that only the father side changed.
  const Natures birth{"birth", "birth"}, father_adopted{"adopted", "birth"}, mother_adopted{"birth", "adopted"},
      both{"adopted", "adopted"};
  struct Case {
    std::string name;
    Sex first, second;
    // When false, the second person is still created but the couple's second slot stays empty.
    bool second_partner;
    std::string kind, label;
    // after is what the step wrote, now is what the link holds when the examination runs. A step
    // that wrote father_adopted on a link now at both is no candidate, because swapping equal
    // natures changes nothing.
    Natures after, now;
    bool applied;
    // True when an applied step of a fitting kind changed one side only, the natures still differ,
    // and the partner's sex goes against the slot: a man second for a father-side change, a woman
    // first for a mother-side change. For a father-side change, an unknown sex or an empty second
    // slot gives no candidate.
    bool candidate;
  } cases[] = {
      {"father side, man second", Sex::Female, Sex::Male, true, "update_child_link", "Edit parent link", father_adopted,
       father_adopted, true, true},
      {"natures equal now", Sex::Female, Sex::Male, true, "update_child_link", "Edit parent link", father_adopted, both,
       true, false},
      {"both sides changed", Sex::Female, Sex::Male, true, "update_child_link", "Edit parent link", both,
       father_adopted, true, false},
      {"father side, woman second", Sex::Male, Sex::Female, true, "update_child_link", "Edit parent link",
       father_adopted, father_adopted, true, false},
      {"father side, sex unknown", Sex::Male, Sex::Unknown, true, "update_child_link", "Edit parent link",
       father_adopted, father_adopted, true, false},
      {"father side, no second partner", Sex::Male, Sex::Male, false, "update_child_link", "Edit parent link",
       father_adopted, father_adopted, true, false},
      {"mother side, woman first", Sex::Female, Sex::Male, true, "update_child_link", "Edit parent link",
       mother_adopted, mother_adopted, true, true},
      {"mother side, man first", Sex::Male, Sex::Female, true, "update_child_link", "Edit parent link", mother_adopted,
       mother_adopted, true, false},
      {"Change relationships", Sex::Female, Sex::Male, true, "workspace", "Change relationships", father_adopted,
       father_adopted, true, true},
      {"Change relationship", Sex::Female, Sex::Male, true, "workspace", "Change relationship", father_adopted,
       father_adopted, true, true},
      {"another workspace step", Sex::Female, Sex::Male, true, "workspace", "Set spouse order", father_adopted,
       father_adopted, true, false},
      {"undone step", Sex::Female, Sex::Male, true, "update_child_link", "Edit parent link", father_adopted,
       father_adopted, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one tree, so each starts empty; the queries without WHERE below rely on
    // there being a single link. Links go before the couples and persons they refer to.
    exec(doc(), "DELETE FROM op_history; DELETE FROM child_link; DELETE FROM relationship; DELETE FROM person");
    std::int64_t first = person("First", "", c.first);
    std::int64_t second = person("Second", "", c.second);
    std::int64_t child = person("Child");
    std::int64_t couple = family(first, c.second_partner ? std::optional(second) : std::nullopt, {child});
    std::int64_t link = std::stoll(scalar("SELECT id FROM child_link"));
    exec(doc(),
         fmt::format("UPDATE child_link SET father_nature = '{}', mother_nature = '{}'", c.now.first, c.now.second));
    record_step(c.kind, c.label, link, birth, c.after, c.applied);
    rerun_upgrade();
    // The keys stand in the order in which candidates() dumps them.
    std::string expected =
        c.candidate ? fmt::format(R"([{{"child_id":{},"id":{},"relationship_id":{}}}])", child, link, couple) : "[]";
    EXPECT_EQ(candidates(), expected);
  }
}

TEST_F(ParentNatureReviewTest, RunsOnceAndPassesOverBadSnapshots) {
  std::int64_t mother = person("Ma", "", Sex::Female);
  std::int64_t father = person("Pa", "", Sex::Male);
  std::int64_t child = person("Kid");
  family(mother, father, {child});
  std::int64_t link = std::stoll(scalar("SELECT id FROM child_link"));
  exec(doc(), "UPDATE child_link SET father_nature = 'adopted'");
  // The malformed snapshots are text that is not JSON, a child_link array whose items are not
  // objects, and a child_link that is an object instead of an array. They must neither stop the
  // examination nor hide the good step recorded after them.
  exec(doc(),
       "INSERT INTO op_history (kind, before_json, after_json) VALUES "
       "('update_child_link', 'not json', '{}'), ('update_child_link', '{\"child_link\":[\"x\",3]}', "
       "'{\"child_link\":{\"id\":1}}')");
  record_step("update_child_link", "Edit parent link", link, {"birth", "birth"}, {"adopted", "birth"});
  rerun_upgrade();
  // Two bad steps and one good one: the bad ones still count towards history_seq.
  EXPECT_EQ(nlohmann::json::parse(upgrade_value())["history_seq"], 3);
  // The quote before id keeps child_id and relationship_id from matching.
  EXPECT_EQ(candidates().find("\"id\":" + std::to_string(link)) != std::string::npos, true);
  // Already examined: a later open changes nothing, later steps included.
  std::string kept = upgrade_value();
  record_step("update_child_link", "Edit parent link", link, {"birth", "birth"}, {"adopted", "birth"});
  exec(doc(), "UPDATE child_link SET father_nature = 'foster'");
  ok(parent_nature_upgrade(doc()));
  // A second examination would move history_seq from 3 to 4, so equal text shows that none took
  // place.
  EXPECT_EQ(upgrade_value(), kept);
  // A NULL value does not count as examined.
  exec(doc(), "UPDATE setting SET value = NULL WHERE name = '" + std::string(parent_nature_upgrade_setting) + "'");
  ok(parent_nature_upgrade(doc()));
  EXPECT_EQ(nlohmann::json::parse(upgrade_value())["history_seq"], 4);
  // The examination must not leave a transaction open behind it.
  EXPECT_TRUE(doc().is_autocommit());
}

TEST_F(ParentNatureReviewTest, ListsCandidatesUntilMarkedAndUndoListsThemAgain) {
  std::int64_t mother = person("Ma", "", Sex::Female);
  std::int64_t father = person("Pa", "", Sex::Male);
  std::int64_t kid = person("Kid");
  std::int64_t tot = person("Tot");
  std::int64_t couple = family(mother, father, {kid, tot});
  // Real parent-link edits: "adopted" written on the father side for the man in the second slot.
  for (std::int64_t child : {tot, kid}) {
    // Only the father side is set; the mother side keeps birth, which makes this a one-sided edit.
    ChildLinkEdit edit;
    edit.child_id = child;
    edit.relationship_id = couple;
    edit.father_nature = "adopted";
    ok(update_child_link_edit(doc(), edit));
  }
  // The examination on open saw no steps, so it has to run again to pick up these two edits.
  rerun_upgrade();
  const ParentNatureAmbiguity kid_row{kid, couple, "adopted", "birth", true};
  const ParentNatureAmbiguity tot_row{tot, couple, "adopted", "birth", true};
  EXPECT_EQ(ok(list_parent_nature_candidates(doc(), std::nullopt)), (std::vector{kid_row, tot_row}));
  EXPECT_EQ(ok(list_parent_nature_candidates(doc(), tot)), (std::vector{tot_row}));

  std::string before = test_support::dump_tree(doc());
  ok(mark_parent_nature_reviewed_edit(doc(), tot, couple));
  EXPECT_EQ(test_support::newest_step(doc()), "workspace|Mark parent types as reviewed");
  EXPECT_EQ(ok(list_parent_nature_candidates(doc(), std::nullopt)), (std::vector{kid_row}));
  std::string steps = scalar("SELECT COUNT(*) FROM op_history");
  // Marking a link that is already marked succeeds but records no step, so a single undo still
  // takes back the mark.
  ok(mark_parent_nature_reviewed_edit(doc(), tot, couple));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM op_history"), steps);
  std::string after = test_support::dump_tree(doc());
  test_support::expect_undo_redo(doc(), before, after);
  ok(undo_step(doc()));
  // Only the mark was undone; the edit on tot remains, so its link is up for review again.
  EXPECT_EQ(ok(list_parent_nature_candidates(doc(), tot)), (std::vector{tot_row}));

  // Ma is a partner in the couple, not a child of it, so there is no link to mark.
  EXPECT_EQ(
      test_support::error_text(mark_parent_nature_reviewed_edit(doc(), mother, couple)),
      fmt::format("Ma has no parent link to couple #{}. Reopen Relationships and choose an existing link.", couple));
}

}  // namespace
}  // namespace qvl::store
