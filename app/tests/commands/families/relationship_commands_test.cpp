// The relationship, duplicate and merge commands on a scratch tree: their
// answers, the defaults and guards they add to the store's edits, and when
// they announce: once after every successful change, never after a failed
// one, and for the two counting edits only when something changed.
#include "qvl/app/commands/families/relationship_commands.hpp"

#include <gtest/gtest.h>

#include "commands/command_test.hpp"
#include "qvl/app/commands/families/relationship_review_commands.hpp"
#include "qvl/app/commands/people/duplicate_commands.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/families/child_link.hpp"
#include "qvl/store/people/person.hpp"

namespace qvl::app::commands {
namespace {

using testing::error_of;
using testing::main_tree_changed;
using testing::TreeContents;
using testing::wire;

// Exercises the commands on couples, parent links, relatives, duplicates and merges, starting from
// three persons who are not yet related. Each test builds the links it needs, runs a command, and
// then compares its answer, the table or undo label, and the recorded announcements. Reading the
// announcements also clears them, so each check covers what happened since the last one, and their
// order within a test matters. For a refusal, the tree's whole contents are taken beforehand and
// must be the same afterwards.
class RelationshipCommandTest : public testing::CommandTest {
 protected:
  RelationshipCommandTest() {
    anna = add_person("Anna", "Berg", "F");
    bert = add_person("Bert", "Berg", "M");
    kid = add_person("Kid", "Berg");
  }
  // The text in the first column of the first row; "" for none.
  std::string scalar(const std::string& sql) {
    // A missing row and a NULL both become ""; a query that fails is reported as a test failure
    // and also gives "".
    auto text = store::query_optional_text(doc(), sql, {});
    EXPECT_TRUE(text.has_value()) << sql;
    return text ? text->value_or("") : "";
  }
  // Takes the finished result of a call, not the call itself, so the snapshot in "before" has to
  // be made on an earlier line. A refusal must give the exact text, leave the contents as they
  // were and record no event.
  template <class T>
  void expect_refused(const std::expected<T, std::string>& result, const std::string& text,
                      const TreeContents& before) {
    EXPECT_EQ(error_of(result), text);
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
  }
  // The exact list for one successful edit; comparing with it also catches an edit that announces
  // twice.
  std::vector<host::RecordedEvent> one_change() { return {main_tree_changed}; }

  // Ids of the persons the constructor adds; they are not linked to each other until a test does
  // so.
  std::int64_t anna = 0, bert = 0, kid = 0;
};

TEST_F(RelationshipCommandTest, RelationshipDetailNormalisesOnlyItsDerivedMembers) {
  struct Case {
    const char* nature;
    const char* status;
    const char* type;
    const char* couple_status;
  };
  // The first case is trimmed and put in small letters. With no nature, the status decides the
  // type: "partnered" gives partner and "married" gives spouse. Another nature such as "friend" is
  // kept as it is. An empty status, like "married" and "partnered", reads as ongoing.
  const Case cases[] = {
      {" Partner ", "DIVORCED", "partner", "divorced"},
      {"", "partnered", "partner", "ongoing"},
      {"", "married", "spouse", "ongoing"},
      {"friend", "", "friend", "ongoing"},
  };
  const std::int64_t id = add_couple(anna, bert);
  for (const auto& c : cases) {
    // The odd values are written by SQL so that they reach the row exactly as given, with no
    // command in between.
    exec(std::string("UPDATE relationship SET nature = '") + c.nature + "', status = '" + c.status +
         "' WHERE id = " + std::to_string(id));
    auto detail = get_relationship(id, state);
    ASSERT_TRUE(detail.has_value()) << detail.error();
    EXPECT_EQ(detail->couple_type, c.type) << c.nature;
    EXPECT_EQ(detail->couple_status, c.couple_status) << c.status;
    // The stored members must come back with their blanks and capitals; only the two couple
    // members above are tidied.
    EXPECT_EQ(detail->relationship.nature, c.nature);
    EXPECT_EQ(detail->relationship.status, c.status);
  }
  // The row still holds the last case, nature "friend" and an empty status, which the written form
  // below depends on.
  const std::string text = wire(*get_relationship(id, state));
  // Everything before "facts" must be the relationship object and a comma, so no other member may
  // slip in between.
  EXPECT_EQ(text.substr(0, text.find("\"facts\"")),
            "{\"relationship\":" + wire(store::RelationshipRow(get_relationship(id, state)->relationship)) + ",");
  EXPECT_NE(text.find(",\"facts\":[],\"auto_reference\":"), std::string::npos) << text;
  EXPECT_NE(text.find(",\"notes\":[],\"couple_type\":\"friend\",\"couple_status\":\"ongoing\"}"), std::string::npos)
      << text;
  // Deleted by SQL, which records no event, so the empty list below speaks for the reading
  // command.
  exec("DELETE FROM relationship WHERE id = " + std::to_string(id));
  EXPECT_EQ(error_of(get_relationship(id, state)), "relationship not found");
  EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
}

TEST_F(RelationshipCommandTest, ParentLinksDefaultToBirthAndKeepAGivenText) {
  // No nature is given, so the link must be stored as "birth". The answer is the id of the couple,
  // which the calls below use to add children.
  auto parents = set_parents(kid, bert, anna, std::nullopt, state, app);
  ASSERT_TRUE(parents.has_value()) << parents.error();
  EXPECT_EQ(events(), one_change());
  EXPECT_EQ(scalar("SELECT father_nature FROM child_link WHERE child_id = " + std::to_string(kid)), "birth");
  const std::int64_t other = add_person("Other", "Kid");
  // A given nature replaces the default. The mother's side is read here and the father's side for
  // the other two children, so both columns are looked at.
  ASSERT_TRUE(add_child_to_relationship(*parents, other, "adopted", state, app).has_value());
  EXPECT_EQ(scalar("SELECT mother_nature FROM child_link WHERE child_id = " + std::to_string(other)), "adopted");
  const std::int64_t third = add_person("Third", "Kid");
  ASSERT_TRUE(add_child_to_relationship(*parents, third, std::nullopt, state, app).has_value());
  EXPECT_EQ(scalar("SELECT father_nature FROM child_link WHERE child_id = " + std::to_string(third)), "birth");
  // Two children were added since the last look, one event for each; adding the persons themselves
  // records none.
  EXPECT_EQ(events(), (std::vector<host::RecordedEvent>{main_tree_changed, main_tree_changed}));

  // One snapshot serves the three refusals that follow, since none of them may change the tree.
  const auto before = contents();
  expect_refused(set_parents(kid, std::nullopt, std::nullopt, std::nullopt, state, app),
                 "Choose at least one parent or partner.", before);
  // The order given is 0, just below the lowest one allowed.
  expect_refused(update_child_link(kid, *parents, std::nullopt, std::nullopt, 0, std::nullopt, state, app),
                 "Child order must be a whole number of 1 or greater.", before);
  // Setting the parents has already made Bert and Anna a couple, so linking them again is refused
  // and the message points to that couple by number.
  expect_refused(link_spouse(bert, anna, "", state, app),
                 "Bert Berg and Anna Berg already have couple #" + std::to_string(*parents) +
                     ". Edit that relationship instead of attaching it again.",
                 before);
  // The same link as in the refusal above, now with an order of 2, goes through; the father's
  // nature is the only one given.
  ASSERT_TRUE(update_child_link(kid, *parents, "step", std::nullopt, 2, std::nullopt, state, app).has_value());
  EXPECT_EQ(scalar("SELECT father_nature FROM child_link WHERE child_id = " + std::to_string(kid)), "step");
  EXPECT_EQ(events(), one_change());
}

TEST_F(RelationshipCommandTest, ACoupleWithChildrenIsNotRemoved) {
  const std::int64_t id = add_couple(anna, bert);
  add_child(id, kid);
  add_child(id, add_person("Second", "Kid"));
  const auto before = contents();
  // The count in the message is that of the two children just added. The command does not detach
  // them itself; the links have to go first.
  expect_refused(delete_relationship(id, state, app),
                 "relationship has 2 child links; removing it detaches them — confirm in the UI", before);
  const auto links = store::child_links_of_relationship(doc(), id, true);
  ASSERT_TRUE(links.has_value());
  // The links were read into a list beforehand, so removing them one by one does not disturb the
  // loop. Each removal announces itself, which gives the two events checked next.
  for (const auto& link : *links) ASSERT_TRUE(remove_child_link(link.child_id, id, state, app).has_value());
  EXPECT_EQ(events(), (std::vector<host::RecordedEvent>{main_tree_changed, main_tree_changed}));
  // With the last child link gone, the same call that was refused above succeeds.
  ASSERT_TRUE(delete_relationship(id, state, app).has_value());
  EXPECT_EQ(scalar("SELECT label FROM op_history ORDER BY seq DESC LIMIT 1"), "Remove spouse link");
  EXPECT_EQ(events(), one_change());
  // A new snapshot is needed because the couple is now gone; the old one would no longer match.
  const auto after = contents();
  expect_refused(update_relationship(id, "divorced", std::nullopt, std::nullopt, std::nullopt, state, app),
                 "relationship not found", after);
}

TEST_F(RelationshipCommandTest, UpdateRelationshipChangesOnlyTheMembersGiven) {
  const std::int64_t id = add_couple(anna, bert, "married");
  // Only the nature and the order are given, so the status "married" must survive.
  ASSERT_TRUE(update_relationship(id, std::nullopt, "partner", std::nullopt, 3, state, app).has_value());
  auto row = get_relationship(id, state)->relationship;
  EXPECT_EQ(row.status, "married");
  EXPECT_EQ(row.nature, "partner");
  EXPECT_EQ(row.order2, 3);
  // An update that gives nothing still succeeds and still announces, which accounts for the second
  // event. The counting edits in the next test stay silent in that case.
  ASSERT_TRUE(update_relationship(id, std::nullopt, std::nullopt, std::nullopt, std::nullopt, state, app).has_value());
  EXPECT_EQ(events(), (std::vector<host::RecordedEvent>{main_tree_changed, main_tree_changed}));
}

TEST_F(RelationshipCommandTest, CountingEditsAnnounceOnlyWhenSomethingChanged) {
  const std::int64_t first = add_couple(anna, bert);
  const std::int64_t second = add_couple(anna, add_person("Carl", "Falk", "M"));
  // Drops whatever the setup recorded, so that the empty list checked after the first call is
  // about that call.
  events();
  // The couples already stand in this order, so nothing is changed and nothing announced. Swapping
  // them, as below, changes both rows and answers 2.
  EXPECT_EQ(set_spouse_order(anna, {first, second}, state, app), 0u);
  EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
  EXPECT_EQ(set_spouse_order(anna, {second, first}, state, app), 2u);
  EXPECT_EQ(events(), one_change());
  auto order = spouse_order(anna, state);
  ASSERT_TRUE(order.has_value());
  EXPECT_EQ((*order)[0].relationship_id, second);
  const auto before = contents();
  // The same couple is named twice and the other is missing, so the list no longer fits the
  // person's couples.
  expect_refused(set_spouse_order(anna, {second, second}, state, app),
                 "The spouse list has changed. Close Set Spouse Order and open it again.", before);

  // The list holds both couples but only this key is sent, so the edit must answer 1, not 2.
  const std::vector<store::RelationshipKey> keys{store::CoupleKey{first}};
  auto listed = manage_relationships_list(store::RelationshipGroup::Couple, "spouse", std::nullopt, state);
  ASSERT_TRUE(listed.has_value()) << listed.error();
  EXPECT_EQ(listed->size(), 2u);
  EXPECT_EQ(manage_relationships_apply(keys, "partner", std::nullopt, state, app), 1u);
  EXPECT_EQ(scalar("SELECT label FROM op_history ORDER BY seq DESC LIMIT 1"), "Change relationship");
  EXPECT_EQ(events(), one_change());
  // The nature is already "partner" from the call above, so the repeat counts 0 and stays silent.
  EXPECT_EQ(manage_relationships_apply(keys, "partner", std::nullopt, state, app), 0u);
  EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
}

TEST_F(RelationshipCommandTest, ParentTypeReviewListsEveryChildWithoutAnId) {
  // Without a person id the whole tree is searched. There are no parent links yet, so the list
  // must be empty and not an error.
  auto all = parent_nature_ambiguities(std::nullopt, state);
  ASSERT_TRUE(all.has_value()) << all.error();
  EXPECT_EQ(*all, std::vector<store::ParentNatureAmbiguity>{});
  const std::int64_t id = add_couple(anna, bert);
  add_child(id, kid);
  const auto before = contents();
  // Anna is a partner in this couple, not a child of it, so there is no link to mark. Only the
  // presence of an error is checked, not its wording.
  auto missing = mark_parent_nature_reviewed(anna, id, state, app);
  EXPECT_NE(error_of(missing), "");
  EXPECT_EQ(contents(), before);
  EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
  ASSERT_TRUE(mark_parent_nature_reviewed(kid, id, state, app).has_value());
  EXPECT_EQ(events(), one_change());
}

TEST_F(RelationshipCommandTest, AttachRelativeAddsANewChildAndAnswersIt) {
  store::AttachRelative request;
  request.person_id = anna;
  request.role = "child";
  // No id is given, only a name and a sex, which asks for a new person instead of one already in
  // the tree.
  request.first = store::RelativePerson{std::nullopt, "Nils Berg", "M"};
  request.nature = "birth";
  auto selected = attach_relative(request, state, app);
  ASSERT_TRUE(selected.has_value()) << selected.error();
  EXPECT_EQ(scalar("SELECT label FROM op_history ORDER BY seq DESC LIMIT 1"), "Add or attach relative");
  EXPECT_EQ(events(), one_change());
  const auto before = contents();
  // The request is otherwise the one that just succeeded, so the role alone causes the refusal.
  request.role = "cousin";
  expect_refused(attach_relative(request, state, app), "Choose spouse, child or parents.", before);
}

TEST_F(RelationshipCommandTest, MergeAnswersAllCountsAndARefusalChangesNothing) {
  const auto before = contents();
  expect_refused(merge_persons(anna, anna, state, app), "cannot merge a person with themselves", before);
  expect_refused(merge_persons(anna, 99999, state, app), "person not found", before);
  // The preview refuses the same pair with the same words as the merge.
  EXPECT_EQ(error_of(merge_preview(anna, anna, state)), "cannot merge a person with themselves");

  // The same name and sex as Anna, and nothing attached, so there are no conflicts to report and
  // almost nothing to move.
  const std::int64_t twin = add_person("Anna", "Berg", "F");
  auto preview = merge_preview(anna, twin, state);
  ASSERT_TRUE(preview.has_value()) << preview.error();
  const std::string shown = wire(*preview);
  EXPECT_NE(shown.find(",\"duplicate_children\":0,\"conflicts\":[]}"), std::string::npos) << shown;
  // Counts the members of the written preview, so one added or dropped by mistake is noticed.
  EXPECT_EQ(nlohmann::json::parse(shown).size(), 16u);
  auto merged = merge_persons(anna, twin, state, app);
  ASSERT_TRUE(merged.has_value()) << merged.error();
  // The twin has no facts, notes or links, so those counts are 0. Its name is carried over even
  // though it reads the same as Anna's, which gives moved_names 1.
  EXPECT_EQ(wire(*merged),
            "{\"moved_facts\":0,\"dropped_duplicate_facts\":0,\"moved_notes\":0,\"moved_citations\":0,"
            "\"moved_media\":0,\"moved_tags\":0,\"moved_parent_links\":0,\"moved_spouse_links\":0,"
            "\"moved_children\":0,\"moved_names\":1}");
  EXPECT_EQ(events(), one_change());
  // The second person named in the call is the one that disappears.
  EXPECT_FALSE(*store::person_exists(doc(), twin));
}

TEST_F(RelationshipCommandTest, DuplicateSearchLimitsAndTheIndividualFinder) {
  // With Anna from the constructor there are now three persons of the same name and sex, which
  // form three pairs. That is enough to show the limits below really cut the list.
  add_person("Anna", "Berg", "F");
  add_person("Anna", "Berg", "F");
  auto pairs = find_duplicates(std::nullopt, state);
  ASSERT_TRUE(pairs.has_value()) << pairs.error();
  EXPECT_GE(pairs->size(), 2u);
  // A limit of 0 or less is raised to 1, so the caller gets one pair and not an empty or unlimited
  // list.
  EXPECT_EQ(find_duplicates(0, state)->size(), 1u);
  EXPECT_EQ(find_duplicates(-5, state)->size(), 1u);
  // The kind of search is read without regard to case, so both spellings must give the same
  // candidates.
  auto upper = find_individual_candidates("NAME", state);
  auto lower = find_individual_candidates("name", state);
  ASSERT_TRUE(upper.has_value()) << upper.error();
  EXPECT_EQ(*upper, *lower);
  EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
}

TEST_F(RelationshipCommandTest, EveryCommandNeedsAnOpenTree) {
  // Lasts to the end of the test; the persons still exist in the tree, but the commands no longer
  // find it open.
  WindowScope scope("tree-1");
  EXPECT_EQ(error_of(get_relationship(1, state)), "no tree is open");
  EXPECT_EQ(error_of(link_spouse(anna, bert, "", state, app)), "no tree is open");
  // Even an empty list of couples, or of keys in the next line, is refused: the check for an open
  // tree comes before any look at the input.
  EXPECT_EQ(error_of(set_spouse_order(anna, {}, state, app)), "no tree is open");
  EXPECT_EQ(error_of(manage_relationships_apply({}, std::nullopt, std::nullopt, state, app)), "no tree is open");
  EXPECT_EQ(error_of(merge_persons(anna, bert, state, app)), "no tree is open");
  EXPECT_EQ(error_of(find_duplicates(std::nullopt, state)), "no tree is open");
  EXPECT_EQ(events(), std::vector<host::RecordedEvent>{});
}

}  // namespace
}  // namespace qvl::app::commands
