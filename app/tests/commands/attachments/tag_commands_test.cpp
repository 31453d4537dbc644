// The tag commands through their bodies: results as the front end reads
// them, when "tree-changed" is sent, and that refusals change nothing.
#include "qvl/app/commands/attachments/tag_commands.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "commands/command_test.hpp"

namespace qvl::app::commands {
namespace {

using core::TargetKind;

// Calls the tag commands directly and checks their answers, the events they send and the history
// steps or rows they leave. The fixture adds a person with id 1, the record that tags are linked
// to. Reading events() also empties it, so a test reads it once after its preparation and then
// sees only what later calls send. Steps and events are checked separately, because a call that
// changes nothing still sends an event but records no step.
class TagCommands : public testing::CommandTest {
 protected:
  void SetUp() override { exec("INSERT INTO person(id, guid) VALUES(1, 'g1')"); }
  // Has to name the id that SetUp inserts; the link tests use it as an existing record.
  const store::LinkTarget ann{TargetKind::Person, 1};
};

TEST_F(TagCommands, CreateTrimsFindsExistingAndAnnouncesEveryTime) {
  auto first = create_tag("  apple ", 7, state, app);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(events(), changed());
  auto again = create_tag("apple", 9, state, app);
  ASSERT_TRUE(again) << again.error();
  // The trimmed name matches the stored one, so the existing id comes back. The colour 9 of this
  // call is dropped: the list below still shows 7.
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(events(), changed());  // nothing changed, still announced
  // The refused insert of the existing name used up id 2.
  ASSERT_TRUE(create_tag("Banana", std::nullopt, state, app));
  ASSERT_TRUE(create_tag("cherry", std::nullopt, state, app));
  // Four calls left three steps, because finding the existing tag records none.
  EXPECT_EQ(history(), "Create research tag;Create research tag;Create research tag");

  auto tags = list_tags(state);
  ASSERT_TRUE(tags) << tags.error();
  // A plain byte order would put Banana before apple, since capitals sort first, so this list is
  // not in that order.
  EXPECT_EQ(testing::wire(*tags), R"([{"id":1,"name":"apple","color":7,"emphasize":false,"is_system":false},)"
                                  R"({"id":3,"name":"Banana","color":null,"emphasize":false,"is_system":false},)"
                                  R"({"id":4,"name":"cherry","color":null,"emphasize":false,"is_system":false}])");
}

// Both calls run without a tree. The blank name still gets its own message, which shows that the
// name is checked first.
TEST_F(TagCommands, BlankNameIsRefusedBeforeTheTree) {
  unload_tree();
  auto refused = create_tag(" \t", std::nullopt, state, app);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Tag name is required");
  auto no_tree = create_tag("apple", std::nullopt, state, app);
  ASSERT_FALSE(no_tree);
  EXPECT_EQ(no_tree.error(), "no tree is open");
  EXPECT_TRUE(events().empty());
}

TEST_F(TagCommands, AColorThatIsNoColourNumberIsRefusedAndChangesNothing) {
  // The snapshot is taken before the loop, so one comparison afterwards covers all three refused
  // colours.
  const auto before = contents();
  // The values lie at and just outside the limits: -1 is one below 0, and 0x1000000 is 16777216,
  // one above the highest colour.
  for (const std::int64_t color :
       {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1}, std::int64_t{0x1000000}}) {
    auto refused = create_tag("apple", color, state, app);
    ASSERT_FALSE(refused) << color;
    EXPECT_EQ(refused.error(), "Tag color must be a whole number from 0 to 16777215.");
  }
  EXPECT_EQ(contents(), before);
  EXPECT_TRUE(events().empty());
  // 0xFFFFFF is 16777215, the highest colour accepted.
  EXPECT_TRUE(create_tag("white", 0xFFFFFF, state, app));
}

TEST_F(TagCommands, LinkUnlinkAndTagsFor) {
  const std::int64_t tag = create_tag("apple", std::nullopt, state, app).value();
  (void)events();
  ASSERT_TRUE(link_tag(tag, ann, state, app));
  ASSERT_TRUE(link_tag(tag, ann, state, app));  // already linked: no step, still announced
  EXPECT_EQ(events(), (std::vector<host::RecordedEvent>{changed()[0], changed()[0]}));
  EXPECT_EQ(testing::wire(tags_for(ann, state).value()),
            R"([{"id":1,"name":"apple","color":null,"emphasize":false,"is_system":false}])");
  ASSERT_TRUE(unlink_tag(tag, ann, state, app));
  ASSERT_TRUE(unlink_tag(tag, ann, state, app));  // no link left: no step
  // Five calls left three steps: the second link and the second unlink found nothing to change.
  EXPECT_EQ(history(), "Create research tag;Link research tag;Unlink research tag");
  EXPECT_EQ(testing::wire(tags_for(ann, state).value()), "[]");
}

TEST_F(TagCommands, RefusedLinksChangeNothingAndSendNothing) {
  const std::int64_t tag = create_tag("apple", std::nullopt, state, app).value();
  (void)events();
  struct Case {
    std::int64_t tag;
    store::LinkTarget target;
    const char* error;
  };
  // A missing record is refused with a message for the user, whereas the unknown tag 42 is only
  // stopped by the foreign key and answers in the database's words.
  const Case cases[] = {
      {tag, {TargetKind::Person, 99}, "The selected record no longer exists in this tree"},
      {tag, {TargetKind::Fact, 1}, "The selected record no longer exists in this tree"},  // a person's id as a fact
      {42, {TargetKind::Person, 1}, "database: FOREIGN KEY constraint failed"},
  };
  // Taken after the tag was created, so that its step belongs to the state that must stay the
  // same.
  const std::string before = rows("SELECT * FROM tag_link") + history();
  for (const Case& c : cases) {
    auto refused = link_tag(c.tag, c.target, state, app);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), c.error);
  }
  EXPECT_EQ(rows("SELECT * FROM tag_link") + history(), before);
  EXPECT_TRUE(events().empty());
}

TEST_F(TagCommands, PrivatizedTreeRefusesEdits) {
  privatize();
  auto refused = create_tag("apple", std::nullopt, state, app);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), privatized_text);
  // The table is empty to begin with, so a count of 0 shows that the refused call left no row
  // behind.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM tag"), "0");
  EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace qvl::app::commands
