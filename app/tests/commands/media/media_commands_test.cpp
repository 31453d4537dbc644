// The media commands through their bodies: the list with each file's
// state, the file and preview reads and what they refuse to serve, the
// link and metadata edits with their announcements, usage, presentations
// and portraits.
#include "qvl/app/commands/media/media_commands.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "commands/command_test.hpp"
#include "qvl/app/commands/media/media_file_commands.hpp"
#include "qvl/app/commands/media/media_presentation_commands.hpp"
#include "qvl/app/commands/media/media_repair_commands.hpp"

namespace qvl::app::commands {
namespace {

using core::TargetKind;
namespace fs = std::filesystem;

// Calls the media command bodies directly on a scratch tree with five seeded media items. Each
// test passes the shared state, and for edits also app, then compares the answer, the database
// rows, the history labels and the recorded events. Reading events() empties the record, so a
// check covers what was sent since the previous read. The seeded ids carry meaning throughout:
// item 1 is readable, 2 has no file, 3 is named by an absolute path, 4 is a symbolic link and 5
// climbs out of the folder.
class MediaCommands : public testing::CommandTest {
 protected:
  // The files have to match the rows inserted below. a.jpg holds 8 bytes, gone.jpg is never
  // written, and outside.png lies beside the media folder, where items 3, 4 and 5 reach it by
  // three different routes. Item 1 is the one linked to Ann.
  void SetUp() override {
    fs::create_directories(dir.path() / "media");
    write(dir.path() / "media" / "a.jpg", "JPEGDATA");
    write(dir.path() / "outside.png", "PNG");
    // The link's target exists, so when item 4 is reported missing the reason is the link itself
    // and not a dangling path.
    fs::create_symlink(dir.path() / "outside.png", dir.path() / "media" / "link.png");
    exec(
        "INSERT INTO person(id, guid, display_name) VALUES(1, 'g1', 'Ann Berg');"
        "INSERT INTO person_name(person_id, given, surname, preferred) VALUES(1, 'Ann', 'Berg', 1);"
        "INSERT INTO media_item(id, file_name, guid, caption) VALUES"
        " (1, 'media/a.jpg', 'ga', 'Alpha'), (2, 'media/gone.jpg', 'gb', NULL),"
        " (3, '" +
        (dir.path() / "outside.png").string() +
        "', 'gc', 'Beta'),"
        " (4, 'media/link.png', 'gd', 'Gamma'), (5, 'media/../outside.png', 'ge', 'Delta');"
        "INSERT INTO media_link(media_item_id, target_kind, target_id) VALUES(1, 'person', 1)");
  }
  // Binary mode keeps the byte counts exact on each platform, which the size checks rely on. The
  // stream closes on return, so the bytes are on disk before a command reads them.
  static void write(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  // Must name the person row that SetUp inserts with id 1; a link to an unknown id is refused.
  const store::LinkTarget ann{TargetKind::Person, 1};
};

TEST_F(MediaCommands, ListShowsEachFilesState) {
  auto items = list_media(state);
  ASSERT_TRUE(items) << items.error();
  ASSERT_EQ(items->size(), 5u);
  EXPECT_EQ(items->front().id, 2);  // no caption sorts first
  // In the list, edits is a string that itself contains JSON, while the preview below carries
  // edits as a nested object. A change to either shape breaks this exact comparison.
  EXPECT_EQ(testing::wire(items->front()),
            R"({"id":2,"file_name":"media/gone.jpg","caption":null,"description":null,"date_text":null,)"
            R"("private":false,"guid":"gb","exists":false,"size":null,"uses":0,)"
            R"("edits":"{\"rotation\":0,\"left\":0,\"top\":0,\"right\":0,\"bottom\":0}"})");
  struct Case {
    std::int64_t id;
    bool exists;
  };
  // Present means what the file commands serve: an absolute name of an
  // existing file is present where it lies; a link or a climb out of the
  // media folder is missing, so no item is shown present and then drawn blank.
  const Case cases[] = {{1, true}, {2, false}, {3, true}, {4, false}, {5, false}};
  for (const Case& c : cases) {
    // Looked up by id because the list is ordered by caption: the ids arrive as 2, 1, 3, 5, 4.
    const auto item = std::find_if(items->begin(), items->end(), [&](const MediaListItem& i) { return i.id == c.id; });
    ASSERT_NE(item, items->end());
    EXPECT_EQ(item->exists, c.exists) << c.id;
  }
  // Index 1 is item 1, as "Alpha" follows the item without a caption. Its one use is the link to
  // Ann, and its size is the length of "JPEGDATA".
  EXPECT_EQ(items->at(1).uses, 1);
  EXPECT_EQ(items->at(1).size, 8u);
}

TEST_F(MediaCommands, FileAndPreviewServeTheMediaFolderAndAbsoluteNames) {
  auto bytes = media_file(1, state);
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(std::string(bytes->data.begin(), bytes->data.end()), "JPEGDATA");
  auto preview = media_preview(1, state);
  ASSERT_TRUE(preview) << preview.error();
  // The bytes travel as an array of numbers and not as encoded text: 74 is the "J" of "JPEGDATA".
  EXPECT_EQ(testing::wire(*preview),
            R"({"edits":{"rotation":0,"left":0.0,"top":0.0,"right":0.0,"bottom":0.0},"mime":"image/jpeg",)"
            R"("bytes":[74,80,69,71,68,65,84,65]})");
  // An imported tree's picture named by its absolute path is served where it lies.
  auto outside = media_file(3, state);
  ASSERT_TRUE(outside) << outside.error();
  EXPECT_EQ(std::string(outside->data.begin(), outside->data.end()), "PNG");
  auto outside_preview = media_preview(3, state);
  ASSERT_TRUE(outside_preview) << outside_preview.error();
  // The file's three bytes are not a valid PNG signature, so the expected type has to follow from
  // the file name.
  EXPECT_EQ(outside_preview->mime, "image/png");

  // The document exists on disk, so item 6 is refused for its format and not for a missing file.
  write(dir.path() / "media" / "letter.docx", "DOC");
  // Growing the file in place puts item 1 one byte over the limit without writing a large buffer.
  // This has to come after the reads above, which need the original 8 bytes.
  fs::resize_file(dir.path() / "media" / "a.jpg", store::media_preview_limit + 1);
  exec("INSERT INTO media_item(id, file_name, guid) VALUES (6, 'media/letter.docx', 'gf')");
  struct Case {
    std::int64_t id;
    const char* error;
  };
  // Items 1, 2, 4, 5 and 6 have rows and fail on their file. Id 99 has no row, so its error comes
  // from the query.
  const Case cases[] = {
      {1, "Preview limit is 16 MiB"},
      {2, "File not found"},
      {4, "File not found"},  // a link out of the folder
      {5, "File not found"},  // a climb out of the folder
      {6, "Preview unavailable for this format"},
      {99, "Query returned no rows"},
  };
  // Both commands must give the same message for the same item, so one table serves the two of
  // them.
  for (const Case& c : cases) {
    auto file = media_file(c.id, state);
    ASSERT_FALSE(file) << c.id;
    EXPECT_EQ(file.error(), c.error) << c.id;
    auto shown = media_preview(c.id, state);
    ASSERT_FALSE(shown) << c.id;
    EXPECT_EQ(shown.error(), c.error) << c.id;
  }
  // The limit is inclusive: a file of exactly this size is served, while one more byte was refused
  // above.
  fs::resize_file(dir.path() / "media" / "a.jpg", store::media_preview_limit);
  auto limit = media_file(1, state);
  ASSERT_TRUE(limit) << limit.error();
  EXPECT_EQ(limit->data.size(), store::media_preview_limit);
  EXPECT_TRUE(events().empty());
}

// A media item dated in another calendar is saved with its date as stored.
TEST_F(MediaCommands, SavesADateOfAnotherCalendar) {
  // The text must come back unchanged, unlike "12 mar 1900" in the next test, whose month is
  // recased on saving. Each pass overwrites item 2, so the date is read back before the next one
  // is saved.
  for (const char* date : {"@#DFRENCH R@ 1 VEND 12", "FRENCH_R 18 BRUM 8", "HEBREW 1 TSH 5780"}) {
    ASSERT_TRUE(save_media(2, std::string("Cap"), std::nullopt, std::string(date), false, state, app)) << date;
    EXPECT_EQ(rows("SELECT date_text FROM media_item WHERE id=2"), date);
  }
}

TEST_F(MediaCommands, LinkUnlinkSaveAndUsage) {
  ASSERT_TRUE(media_link(2, ann, state, app));
  ASSERT_TRUE(media_link(2, ann, state, app));  // already linked: no step, still announced
  ASSERT_TRUE(save_media(2, std::string("Cap"), std::nullopt, std::string("12 mar 1900"), true, state, app));
  // rows() separates columns with "|" and shows NULL as "~". The description was passed as nullopt
  // and is NULL; the month is stored as "Mar".
  EXPECT_EQ(rows("SELECT caption, description, date_text, private FROM media_item WHERE id=2"), "Cap|~|12 Mar 1900|1");
  ASSERT_TRUE(save_media(2, std::string(""), std::nullopt, std::string(""), false, state, app));
  // An empty caption is stored as an empty string, but an empty date becomes NULL, hence "|~|0".
  EXPECT_EQ(rows("SELECT caption, date_text, private FROM media_item WHERE id=2"), "|~|0");
  auto usage = media_usage(2, state);
  ASSERT_TRUE(usage) << usage.error();
  // The link is to the person and not to one of her facts, so the fact and certainty fields are
  // null.
  EXPECT_EQ(testing::wire(*usage),
            R"([{"kind":"person","id":1,"person_id":1,"person_name":"Ann Berg","fact_name":null,)"
            R"("certainty":null,"fact_date":null,"fact_place":null,"person_sort_name":"Berg, Ann"}])");
  ASSERT_TRUE(media_remove_link(2, ann, state, app));
  ASSERT_TRUE(media_remove_link(2, ann, state, app));  // no link left: no step
  // Six calls leave four steps: the repeated link and the repeated unlink add none.
  EXPECT_EQ(history(), "Link media;Edit media metadata;Edit media metadata;Unlink media");
  // Announcements follow successful calls and not steps, so there are six. The parentheses matter:
  // they select the constructor that repeats one event six times.
  EXPECT_EQ(events(), (std::vector<host::RecordedEvent>(6, changed()[0])));
  EXPECT_EQ(testing::wire(media_usage(2, state).value()), "[]");
}

TEST_F(MediaCommands, RefusalsChangeNothingAndSendNothing) {
  // Taken before the table, because building the table is what runs the commands. Including
  // history() also catches a step recorded by a call that changed no row.
  const std::string before = rows("SELECT * FROM media_item") + rows("SELECT * FROM media_link") + history();
  struct Case {
    const char* name;
    std::expected<void, std::string> refused;
    const char* error;
  };
  // Each command runs as its row is initialised, so the seven calls are finished before the loop
  // inspects the first result.
  const Case cases[] = {
      {"link to a missing record", media_link(1, {TargetKind::Person, 9}, state, app),
       "The selected record no longer exists in this tree"},
      {"link a missing item", media_link(99, ann, state, app), "database: FOREIGN KEY constraint failed"},
      {"an unreadable date", save_media(1, std::nullopt, std::nullopt, std::string("32 Foo 1900"), false, state, app),
       ""},
      {"a crop that leaves nothing", media_save_presentation(store::Presentation{1, {}, {45, 0, 0, 0, 0}}, state, app),
       "Crop must leave a nonempty image; rotation must be 0, 90, 180 or 270 degrees."},
      {"presentation of a missing item", media_save_presentation(store::Presentation{99, {}, {}}, state, app),
       "Media no longer exists"},
      {"portrait of a missing person", set_person_portrait(9, 1, state, app),
       "The selected record no longer exists in this tree"},
      {"portrait of a missing item", set_person_portrait(1, 99, state, app), "media item 99 not found"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.refused) << c.name;
    // An empty expected text means that failing is enough and the wording is not compared, as for
    // the unreadable date.
    if (*c.error) {
      EXPECT_EQ(c.refused.error(), c.error) << c.name;
    }
  }
  EXPECT_EQ(rows("SELECT * FROM media_item") + rows("SELECT * FROM media_link") + history(), before);
  EXPECT_TRUE(events().empty());
}

TEST_F(MediaCommands, PresentationsAndPortraits) {
  // The categories go in as "b", " a ", "b" and come back as "a", "b": trimmed, without the repeat
  // and in order.
  ASSERT_TRUE(media_save_presentation(store::Presentation{1, {"b", " a ", "b"}, {90, 0.1, 0, 0.2, 0}}, state, app));
  auto presentations = media_presentations(state);
  ASSERT_TRUE(presentations) << presentations.error();
  EXPECT_EQ(testing::wire(presentations->front()),
            R"({"id":1,"categories":["a","b"],"edits":{"rotation":90,"left":0.1,"top":0.0,"right":0.2,"bottom":0.0}})");
  ASSERT_TRUE(set_person_portrait(1, 1, state, app));
  // Person 1 is asked for twice and person 9 does not exist, yet the answer has one entry.
  auto portraits = person_portraits({1, 1, 9}, std::nullopt, state);
  ASSERT_TRUE(portraits) << portraits.error();
  ASSERT_EQ(portraits->size(), 1u);
  EXPECT_EQ(portraits->front().media_id, 1);
  // Passing no media id removes the portrait, which is a step and an announcement of its own.
  ASSERT_TRUE(set_person_portrait(1, std::nullopt, state, app));
  EXPECT_EQ(testing::wire(person_portraits({1}, false, state).value()), "[]");
  EXPECT_EQ(history(), "Edit media categories and image;Set portrait;Remove portrait");
  EXPECT_EQ(events(), (std::vector<host::RecordedEvent>(3, changed()[0])));
}

TEST_F(MediaCommands, RepairRelinksFromAFolder) {
  fs::create_directories(dir.path() / "found");
  // The name equals the last part of item 2's missing "media/gone.jpg", which is what lets the
  // folder search propose it.
  write(dir.path() / "found" / "gone.jpg", "FOUND");
  auto proposals = media_repair_preview((dir.path() / "found").string(), state);
  ASSERT_TRUE(proposals) << proposals.error();
  ASSERT_FALSE(proposals->empty());
  EXPECT_EQ(proposals->front().id, 2);
  store::RepairProposal accepted = proposals->front();
  // The preview only proposes; the accepted copy is marked as chosen before it goes to the batch,
  // which answers with the number of items relinked.
  accepted.chosen = true;
  auto relinked = media_repair_batch({accepted}, state, app);
  ASSERT_TRUE(relinked) << relinked.error();
  EXPECT_EQ(*relinked, 1u);
  // This is the first read of events since the preview, so it also shows that the preview sent
  // nothing.
  EXPECT_EQ(events(), changed());
  // The single repair takes a file path directly, without a proposal, and here points the symbolic
  // link item at a regular file.
  auto repaired = media_repair(4, (dir.path() / "found" / "gone.jpg").string(), state, app);
  ASSERT_TRUE(repaired) << repaired.error();
  EXPECT_EQ(events(), changed());
  auto missing = media_repair(99, (dir.path() / "found" / "gone.jpg").string(), state, app);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Media no longer exists");
  EXPECT_TRUE(events().empty());
}

TEST_F(MediaCommands, NoTreeIsRefusedByEveryRead) {
  unload_tree();
  EXPECT_EQ(list_media(state).error(), "no tree is open");
  EXPECT_EQ(media_file(1, state).error(), "no tree is open");
  EXPECT_EQ(media_preview(1, state).error(), "no tree is open");
  EXPECT_EQ(media_presentations(state).error(), "no tree is open");
}

}  // namespace
}  // namespace qvl::app::commands
