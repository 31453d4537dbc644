// The media panel's commands through the worker pool: importing a file with
// its link, portrait and caption, the portrait checks that touch nothing,
// content already in the tree reused, a vanished record refused without an
// announcement, and the list of a record's media with each file's state.
#include "qvl/app/commands/media/media_import_commands.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "commands/command_test.hpp"
#include "qvl/store/people/person_edits.hpp"

namespace qvl::app::commands {
namespace {

namespace fs = std::filesystem;
using testing::tree_changed;

// Sends media_add and media_for by name with JSON text, as a window would, and compares the text
// that comes back: JSON on success, or "error: " and a message. Source files are written to an
// incoming folder, and media_files() counts what has been copied into the tree's own media folder.
// Events are emptied by reading them, so each check covers the calls since the last read.
class MediaImportCommands : public testing::AsyncCommandTest {
 protected:
  // Adding Ann comes before the final events() read, which discards whatever the setup sent.
  // Without it the first event check of a test could see events it did not cause.
  void SetUp() override {
    tree = open_scratch_tree("main", "Berg");
    ann = add_person("Ann", "Berg", "U", std::nullopt, "main");
    (void)events();
  }
  // The incoming folder is separate from the media folder, so sources do not disturb
  // media_files(). The temporary stream closes at the end of its statement, before the path is
  // handed to a command.
  fs::path source(const std::string& name, std::string_view bytes) {
    const fs::path path = dir / "incoming" / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string add(const nlohmann::json& args) { return call("media_add", args.dump()); }
  nlohmann::json person_target() const { return {{"kind", "person"}, {"id", ann}}; }
  // A missing folder counts as zero; the check comes first because a directory_iterator on a
  // missing path throws.
  std::size_t media_files() const {
    const fs::path media = tree.parent_path() / "media";
    if (!fs::exists(media)) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(media), fs::directory_iterator()));
  }

  fs::path tree;
  std::int64_t ann = 0;
};

TEST_F(MediaImportCommands, ImportsAPortraitAndListsItWithTheRecord) {
  const auto photo = source("Ann.JPG", "JPEG-BYTES");
  const auto answer =
      add({{"sourcePath", photo.string()}, {"target", person_target()}, {"caption", "Ann, 1920"}, {"portrait", true}});
  // Parsing without exceptions turns an "error: ..." answer into a non-object, so the assertion
  // fails and prints the message.
  auto added = nlohmann::json::parse(answer, nullptr, false);
  ASSERT_TRUE(added.is_object()) << answer;
  EXPECT_TRUE(added["file_name"].get<std::string>().starts_with("media/")) << answer;
  // The source was "Ann.JPG": the stored name has its extension in lower case.
  EXPECT_TRUE(added["file_name"].get<std::string>().ends_with(".jpg")) << answer;
  EXPECT_EQ(added["caption"], "Ann, 1920");
  EXPECT_EQ(added["guid"], added["sha256"]);
  // The guid is the content's SHA-256 in hexadecimal: 256 bits at 4 bits a digit make 64
  // characters.
  EXPECT_EQ(added["guid"].get<std::string>().size(), 64u);
  EXPECT_EQ(added["exists"], true);
  EXPECT_EQ(added["size"], 10);
  EXPECT_EQ(added["duplicate_of"], nullptr);
  EXPECT_EQ(added["portrait"], true);
  EXPECT_EQ(events(), (std::vector<host::RecordedEvent>{{"*", "tree-changed", tree_changed(R"("main")")}}));

  const std::string target = R"({"target":)" + person_target().dump() + "}";
  auto listed = nlohmann::json::parse(call("media_for", target));
  ASSERT_EQ(listed.size(), 1u);
  // The listing must equal the import's answer in each field except sha256, which is null there.
  auto expected = added;
  expected["sha256"] = nullptr;
  EXPECT_EQ(listed[0], expected);

  // The file went missing: still listed, without a size.
  fs::remove(tree.parent_path() / added["file_name"].get<std::string>());
  listed = nlohmann::json::parse(call("media_for", target));
  EXPECT_EQ(listed[0]["exists"], false);
  EXPECT_EQ(listed[0]["size"], nullptr);
  EXPECT_TRUE(events().empty());
}

TEST_F(MediaImportCommands, PortraitChecksTouchNothing) {
  const auto pdf = source("letter.PDF", "%PDF");
  const auto photo = source("farm.png", "PNG");
  struct Case {
    nlohmann::json args;
    const char* answer;
  };
  // The sources exist, so each refusal comes from the arguments: a place as target, no target, a
  // PDF, and a string where a boolean belongs.
  const Case cases[] = {
      {{{"sourcePath", photo.string()}, {"target", {{"kind", "place"}, {"id", 1}}}, {"portrait", true}},
       "error: Only a person can have a portrait"},
      {{{"sourcePath", photo.string()}, {"portrait", true}}, "error: Only a person can have a portrait"},
      {{{"sourcePath", pdf.string()}, {"target", person_target()}, {"portrait", true}},
       "error: A portrait must be a picture (jpg, jpeg, png, gif, bmp, webp)."},
      {{{"sourcePath", photo.string()}, {"portrait", "yes"}},
       "error: invalid args `portrait` for command `media_add`: invalid type: string \"yes\", expected a boolean"},
  };
  for (const auto& c : cases) EXPECT_EQ(add(c.args), c.answer) << c.args.dump();
  // Zero files shows that the refusals come before any copy is left in the media folder.
  EXPECT_EQ(media_files(), 0u);
  EXPECT_TRUE(events().empty());
}

TEST_F(MediaImportCommands, ReusesContentTheTreeHoldsAlready) {
  const auto first = nlohmann::json::parse(
      add({{"sourcePath", source("a.pdf", "SAME").string()}, {"target", person_target()}, {"caption", nullptr}}));
  EXPECT_EQ(first["caption"], nullptr);
  EXPECT_EQ(first["portrait"], false);
  // The name differs but the bytes are the same, so the match is by content: the answer has the
  // first item's id, and the folder still holds one file.
  const auto again = nlohmann::json::parse(add({{"sourcePath", source("b.pdf", "SAME").string()}}));
  EXPECT_EQ(again["id"], first["id"]);
  EXPECT_EQ(again["duplicate_of"], first["id"]);
  EXPECT_EQ(media_files(), 1u);
  // Both calls announced, also the one that changed nothing.
  EXPECT_EQ(events().size(), 2u);
}

TEST_F(MediaImportCommands, RefusesWhatItCannotAddWithoutAnnouncing) {
  const auto photo = source("Ann.jpg", "JPEG");
  {
    // The inner block matters: the tree lock in held is released at its end, before media_add
    // needs the tree on a worker. Deleting Ann's rows leaves ann as a stale id.
    const WindowScope scope("main");
    auto held = lock_open_tree(state);
    ASSERT_TRUE(held);
    ASSERT_TRUE(store::delete_person_rows(held->document(), ann));
  }
  EXPECT_EQ(add({{"sourcePath", photo.string()}, {"target", person_target()}}),
            "error: The selected record no longer exists in this tree");
  // Refused files are named by what is wrong with them, without the store's
  // category prefix.
  const auto refused = add({{"sourcePath", source("notes.exe", "MZ").string()}});
  EXPECT_TRUE(refused.starts_with("error: unsupported file type '.exe' (allowed: jpg, ")) << refused;
  // Created and then removed, so the folder exists and the file alone is missing.
  const auto missing = source("gone.jpg", "JPEG");
  fs::remove(missing);
  EXPECT_EQ(add({{"sourcePath", missing.string()}}),
            "error: cannot read " + missing.string() + ": No such file or directory (os error 2)");
  const auto large = source("large.png", "");
  // Extends the file without writing its content. 70,000,000 / 1,048,576 is about 66.8, which the
  // message rounds down to 66 MiB.
  fs::resize_file(large, 70'000'000);
  EXPECT_EQ(add({{"sourcePath", large.string()}}), "error: file is 66 MiB; limit is 64 MiB");
  // "x.jpg" does not exist either, yet the answer is about the tree, so the tree is checked before
  // the file.
  EXPECT_EQ(call("media_add", R"({"sourcePath":"x.jpg"})", "tree-2"), "error: no tree is open");
  EXPECT_EQ(call("media_for", "{}"),
            "error: invalid args `target` for command `media_for`: command media_for missing required key target");
  // An unknown record gives an empty list, whereas media_add refuses one.
  EXPECT_EQ(call("media_for", R"({"target":{"kind":"person","id":999}})"), "[]");
  EXPECT_EQ(media_files(), 0u);
  EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace qvl::app::commands
