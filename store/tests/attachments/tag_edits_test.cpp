// Research tags: creating by trimmed, case-sensitive name, linking and
// unlinking with their steps and undo, and the two reads.
#include "qvl/store/attachments/tag_edits.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvl/json/writer.hpp"
#include "qvl/store/attachments/tags.hpp"
#include "history/workspace_fixture.hpp"

namespace qvl::store {
namespace {

using core::TargetKind;
using test_support::error_of;
using test_support::WorkspaceTree;

// Creates tags, links them to records and takes the links away again, checking rows, steps and
// undo after each edit. The id from create_tag_edit is what the link and unlink edits take, and
// list_tags and tags_for read the outcome back. An edit that finds nothing to change succeeds but
// adds no step, so undo_depth shows whether anything was written. SetUp adds its records by plain
// SQL.
class TagEdits : public WorkspaceTree {
 protected:
  void SetUp() override {
    exec(
        "INSERT INTO person(id, guid) VALUES(1, 'g1'), (2, 'g2');"
        "INSERT INTO master_source(id, title) VALUES(3, 'Census')");
  }
  // A failed create is reported but does not stop the test: it goes on with -1.
  std::int64_t create(std::string_view name, std::optional<std::int64_t> color) {
    auto id = create_tag_edit(doc(), name, color);
    EXPECT_TRUE(id.has_value()) << error_of(id);
    return id.value_or(-1);
  }
  // Keeps only the names, in the order read. A failed read is reported and then treated as an
  // empty list.
  std::vector<std::string> names(const std::expected<std::vector<Tag>, StoreError>& tags) {
    EXPECT_TRUE(tags.has_value()) << error_of(tags);
    std::vector<std::string> out;
    for (const Tag& tag : tags.value_or(std::vector<Tag>{})) out.push_back(tag.name);
    return out;
  }
  // Person 1 from SetUp.
  const LinkTarget ann{TargetKind::Person, 1};
};

TEST_F(TagEdits, CreateTrimsAndFindsAnExactNameUntouched) {
  // The ideographic space U+3000 is trimmed too, so this name is empty.
  EXPECT_EQ(error_of(create_tag_edit(doc(), " \t\u3000", 1)), "Tag name is required");
  const std::int64_t first = create("  Brick wall ", 255);
  EXPECT_EQ(last_step(), "workspace|Create research tag");
  EXPECT_EQ(undo_depth(), 1);
  // The trimmed name already exists, so its id comes back and no step is recorded. The colour 7 is
  // ignored: the list below still shows 255.
  EXPECT_EQ(create("Brick wall", 7), first);
  EXPECT_EQ(undo_depth(), 1);
  // Different letter case makes a different tag.
  const std::int64_t other_case = create("brick wall", std::nullopt);
  EXPECT_NE(other_case, first);
  auto tags = list_tags(doc());
  ASSERT_TRUE(tags.has_value());
  EXPECT_EQ(*tags, (std::vector<Tag>{{first, "Brick wall", 255, false, false},
                                     {other_case, "brick wall", std::nullopt, false, false}}));
  // Only the newest tag goes, and the earlier one stays.
  undo();
  EXPECT_EQ(names(list_tags(doc())), std::vector<std::string>{"Brick wall"});
  redo();
  EXPECT_EQ(count("SELECT COUNT(*) FROM tag"), 2);
}

TEST_F(TagEdits, LinkAndUnlinkRecordOnlyChanges) {
  const std::int64_t tag = create("Emigrant", std::nullopt);
  const std::string before = state({"tag_link"});
  ASSERT_TRUE(link_tag_edit(doc(), tag, ann).has_value());
  EXPECT_EQ(last_step(), "workspace|Link research tag");
  // Linking again is no error. The depth of 2 below is one step for the tag and one for the first
  // link.
  ASSERT_TRUE(link_tag_edit(doc(), tag, ann).has_value());
  EXPECT_EQ(undo_depth(), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM tag_link"), 1);
  undo();
  EXPECT_EQ(state({"tag_link"}), before);
  // Puts the link back, since the unlink below needs it.
  redo();

  // Only the link of this tag and this record goes; no link, no step.
  ASSERT_TRUE(link_tag_edit(doc(), tag, {TargetKind::Person, 2}).has_value());
  ASSERT_TRUE(unlink_tag_edit(doc(), tag, ann).has_value());
  EXPECT_EQ(last_step(), "workspace|Unlink research tag");
  const std::int64_t depth = undo_depth();
  ASSERT_TRUE(unlink_tag_edit(doc(), tag, ann).has_value());
  // SetUp makes no such place, yet unlinking it is not refused. Only a link asks for an existing
  // record.
  ASSERT_TRUE(unlink_tag_edit(doc(), tag, {TargetKind::Place, 40}).has_value());
  EXPECT_EQ(undo_depth(), depth);
  EXPECT_EQ(names(tags_for(doc(), {TargetKind::Person, 2})), std::vector<std::string>{"Emigrant"});
  EXPECT_TRUE(names(tags_for(doc(), ann)).empty());
  // The two empty unlinks left no step, so this undoes the real one and the first person has the
  // tag again.
  undo();
  EXPECT_EQ(names(tags_for(doc(), ann)), std::vector<std::string>{"Emigrant"});
}

TEST_F(TagEdits, LinkRefusals) {
  const std::int64_t tag = create("Emigrant", std::nullopt);
  const std::int64_t depth = undo_depth();
  EXPECT_EQ(error_of(link_tag_edit(doc(), tag, {TargetKind::Person, 9})),
            "The selected record no longer exists in this tree");
  // A missing tag is not refused with a message of its own: the text is the database's foreign key
  // error.
  EXPECT_EQ(error_of(link_tag_edit(doc(), tag + 100, ann)), "FOREIGN KEY constraint failed");
  // A source exists but the link table takes only persons, relationships
  // and facts: nothing is stored and that is no error.
  EXPECT_TRUE(link_tag_edit(doc(), tag, {TargetKind::MasterSource, 3}).has_value());
  EXPECT_EQ(count("SELECT COUNT(*) FROM tag_link"), 0);
  EXPECT_EQ(undo_depth(), depth);
}

TEST_F(TagEdits, ListIgnoresLetterCaseAndWritesTheRecordForm) {
  // Added in reverse order. Comparing by bytes would put "Banana" first, since capitals sort
  // before small letters.
  for (const char* name : {"cherry", "Banana", "apple"}) create(name, std::nullopt);
  EXPECT_EQ(names(list_tags(doc())), (std::vector<std::string>{"apple", "Banana", "cherry"}));
  json::Writer writer;
  // An unset colour is written as null and not left out.
  writer.value(std::vector<Tag>{{4, "Brick wall", 255, true, false}, {5, "x", std::nullopt, false, true}});
  EXPECT_EQ(writer.text(), R"([{"id":4,"name":"Brick wall","color":255,"emphasize":true,"is_system":false},)"
                           R"({"id":5,"name":"x","color":null,"emphasize":false,"is_system":true}])");
}

}  // namespace
}  // namespace qvl::store
