// Person portraits: which names are pictures, setting, replacing and
// clearing a portrait as one undoable step, the refusals, the first-picture
// choice of imports, and the list with and without private portraits.
#include "qvl/store/media/portraits.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/workspace_fixture.hpp"

namespace qvl::store::places {
namespace {

using test_support::error_of;
using test_support::WorkspaceTree;

TEST(PortraitPictures, OnlyTheSixPictureExtensionsAfterADot) {
  struct Case {
    std::string_view name;
    bool picture;
  };
  const Case cases[] = {
      {"media/a.jpg", true}, {"a.JPG", true},      {"a.Jpeg", true}, {"a.png", true}, {"a.gif", true},
      {"a.bmp", true},       {"a.WEBP", true},     {".png", true},   {"jpg", false},  {"a.PDF", false},
      {"a.tif", false},      {"a.jpg.txt", false}, {"ajpg", false},  {"", false},     {"a.jpg ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_portrait_image_file(c.name), c.picture) << c.name;
  EXPECT_EQ(portrait_picture_message(), "A portrait must be a picture (jpg, jpeg, png, gif, bmp, webp).");
}

TEST(PortraitPictures, AMediaImportAsksForAPortraitOfAPersonOnly) {
  const LinkTarget person{core::TargetKind::Person, 4};
  EXPECT_EQ(portrait_request_person(person, "face.JPG"), 4);
  EXPECT_EQ(error_of(portrait_request_person(std::nullopt, "face.jpg")), "Only a person can have a portrait");
  EXPECT_EQ(error_of(portrait_request_person(LinkTarget{core::TargetKind::Fact, 4}, "face.jpg")),
            "Only a person can have a portrait");
  EXPECT_EQ(error_of(portrait_request_person(person, "scan.pdf")), portrait_picture_message());
}

class Portraits : public WorkspaceTree {
 protected:
  //! Person 1 has the portrait a.jpg (item 1) and the unflagged link b.png
  //! (item 2); c.jpg (item 3) and d.PDF (item 4) are not linked to anyone.
  void SetUp() override {
    exec(
        "INSERT INTO person(id, guid) VALUES(1, 'p1'), (2, 'p2');"
        "INSERT INTO media_item(id, file_name, guid) VALUES(1, 'media/a.jpg', 'g1'), (2, 'media/b.png', 'g2'),"
        " (3, 'media/c.jpg', 'g3'), (4, 'media/d.PDF', 'g4');"
        "INSERT INTO media_link(id, media_item_id, target_kind, target_id, link_order, portrait) VALUES"
        " (1, 1, 'person', 1, 0, 1), (2, 2, 'person', 1, 1, 0)");
  }

  //! "item:order:portrait" of each link of person 1, by item.
  std::string links() {
    return text(
        "SELECT group_concat(media_item_id || ':' || link_order || ':' || portrait, ' ') FROM "
        "(SELECT * FROM media_link WHERE target_kind='person' AND target_id=1 ORDER BY media_item_id)");
  }
};

TEST_F(Portraits, SetReplaceAndClearAreOneUndoableStepEach) {
  const std::string start = state({"media_link"});

  // An item not linked yet is linked with order 0 and flagged; the old
  // portrait keeps its link.
  ASSERT_TRUE(change_person_portrait(doc(), 1, 3).has_value());
  EXPECT_EQ(links(), "1:0:0 2:1:0 3:0:1");
  EXPECT_EQ(last_step(), "workspace|Set portrait");
  const std::string set = state({"media_link"});

  // A linked, unflagged item takes the flag from the previous portrait,
  // whose link is newer: redo must clear that flag before it sets this one.
  ASSERT_TRUE(change_person_portrait(doc(), 1, 2).has_value());
  EXPECT_EQ(links(), "1:0:0 2:1:1 3:0:0");
  const std::string replaced = state({"media_link"});

  ASSERT_TRUE(change_person_portrait(doc(), 1, std::nullopt).has_value());
  EXPECT_EQ(links(), "1:0:0 2:1:0 3:0:0");
  EXPECT_EQ(last_step(), "workspace|Remove portrait");
  EXPECT_EQ(undo_depth(), 3);

  // Removing a portrait that is not there, or setting the one already set,
  // changes nothing and records nothing.
  ASSERT_TRUE(change_person_portrait(doc(), 1, std::nullopt).has_value());
  EXPECT_EQ(undo_depth(), 3);
  undo();
  ASSERT_TRUE(change_person_portrait(doc(), 1, 2).has_value());
  EXPECT_EQ(undo_depth(), 2);

  undo();
  EXPECT_EQ(state({"media_link"}), set);
  undo();
  EXPECT_EQ(state({"media_link"}), start);
  redo();
  EXPECT_EQ(state({"media_link"}), set);
  redo();
  EXPECT_EQ(state({"media_link"}), replaced);
}

TEST_F(Portraits, RefusalsChangeNothing) {
  const std::string start = state({"media_link"});
  EXPECT_EQ(error_of(change_person_portrait(doc(), 9, 3)), "The selected record no longer exists in this tree");
  EXPECT_EQ(error_of(change_person_portrait(doc(), 9, std::nullopt)),
            "The selected record no longer exists in this tree");
  EXPECT_EQ(error_of(change_person_portrait(doc(), 1, 99)), "media item 99 not found");
  EXPECT_EQ(error_of(change_person_portrait(doc(), 1, 4)), portrait_picture_message());
  EXPECT_EQ(state({"media_link"}), start);
  EXPECT_EQ(undo_depth(), 0);
}

TEST_F(Portraits, EnsureChoosesTheFirstLinkedPictureOnce) {
  // Person 2's links in link order: the PDF, then b.png, then c.jpg.
  exec(
      "INSERT INTO media_link(media_item_id, target_kind, target_id, link_order) VALUES"
      " (3, 'person', 2, 3), (4, 'person', 2, 1), (2, 'person', 2, 2)");
  auto chosen = ensure_person_portrait(doc(), 2);
  ASSERT_TRUE(chosen.has_value()) << error_of(chosen);
  EXPECT_EQ(*chosen, 2);
  EXPECT_EQ(count("SELECT media_item_id FROM media_link WHERE target_id=2 AND portrait=1"), 2);

  auto again = ensure_person_portrait(doc(), 2);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, std::nullopt);
  // Person 1 already has one; a person without pictures gets none.
  EXPECT_EQ(ensure_person_portrait(doc(), 1).value_or(-1), std::nullopt);
  exec(
      "INSERT INTO person(id, guid) VALUES(3, 'p3');"
      "INSERT INTO media_link(media_item_id, target_kind, target_id) VALUES(4, 'person', 3)");
  EXPECT_EQ(ensure_person_portrait(doc(), 3).value_or(-1), std::nullopt);
  EXPECT_EQ(undo_depth(), 0);
}

TEST_F(Portraits, TheListKeepsIdOrderOnceEachAndHidesPrivatePortraits) {
  exec(
      "INSERT INTO person(id, guid) VALUES(5, 'p5'), (7, 'p7');"
      "INSERT INTO media_link(media_item_id, target_kind, target_id, portrait) VALUES(3, 'person', 5, 1);"
      "UPDATE media_item SET edits_json='{\"rotation\":90}' WHERE id=3");
  const std::int64_t ids[] = {5, 5, 7, 1};
  auto listed = list_person_portraits(doc(), ids, false);
  ASSERT_TRUE(listed.has_value()) << error_of(listed);
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0], (PersonPortrait{5, 3, "media/c.jpg", "g3", "{\"rotation\":90}", false}));
  EXPECT_EQ((*listed)[1].person_id, 1);
  EXPECT_EQ((*listed)[1].media_id, 1);

  // A private link, or a private item, hides the portrait unless asked for.
  exec("UPDATE media_link SET private=1 WHERE target_id=5; UPDATE media_item SET private=1 WHERE id=1");
  auto public_only = list_person_portraits(doc(), ids, false);
  ASSERT_TRUE(public_only.has_value());
  EXPECT_TRUE(public_only->empty());
  auto all = list_person_portraits(doc(), ids, true);
  ASSERT_TRUE(all.has_value());
  ASSERT_EQ(all->size(), 2u);
  EXPECT_TRUE((*all)[0].is_private);
  EXPECT_TRUE((*all)[1].is_private);
}

}  // namespace
}  // namespace qvl::store::places
