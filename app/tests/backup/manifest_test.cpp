// The manifest's written form and the reader's accepted forms and refusals.
#include "qvl/app/backup/manifest.hpp"

#include <gtest/gtest.h>

namespace qvl::app::backup {
namespace {

// Pins the manifest's JSON text in both directions: the exact output of write_backup_manifest, and
// what read_backup_manifest takes or turns down. sample() is the common starting value, and the
// writer and round-trip tests change single fields of a fresh copy. The accept and refuse tests
// feed hand-written text instead, so a mistake shared by writer and reader cannot cancel itself
// out there. The quotes in tree_file force escaping, and the 64 letters give sha256 the length of
// a hex SHA-256 digest.
Manifest sample() {
  Manifest m;
  m.format = "quorvel-backup";
  m.version = 1;
  m.created_at = "unix:1710512701";
  m.app_version = "0.5.0";
  m.tree_file = "Smith \"A\".qvl";
  m.includes_media = false;
  m.entries = {{"tree.db", std::string(64, 'a'), 4096}};
  m.tree_id = "3f0c";
  return m;
}

// The whole text is compared, so member order, escaping and the absence of spaces are all fixed. A
// false auto_backup and an empty media_left_out leave no member behind.
TEST(ManifestWriter, WritesMembersInOrderAndOmitsAbsentOnes) {
  EXPECT_EQ(write_backup_manifest(sample()),
            "{\"format\":\"quorvel-backup\",\"version\":1,\"created_at\":\"unix:1710512701\",\"app_version\":\"0.5.0\","
            "\"tree_file\":\"Smith "
            "\\\"A\\\".qvl\",\"includes_media\":false,\"entries\":[{\"name\":\"tree.db\",\"sha256\":\"" +
                std::string(64, 'a') + "\",\"size\":4096}],\"tree_id\":\"3f0c\"}");
  Manifest automatic = sample();
  automatic.tree_id.reset();
  automatic.auto_backup = true;
  const std::string text = write_backup_manifest(automatic);
  EXPECT_EQ(text.find("tree_id"), std::string::npos);
  // With tree_id unset, auto_backup follows the entries array directly, so this ending also shows
  // that no null or stray comma stays where tree_id stood.
  EXPECT_TRUE(text.ends_with("\"size\":4096}],\"auto_backup\":true}")) << text;
  automatic.media_left_out = {"media/gone.jpg"};
  EXPECT_TRUE(
      write_backup_manifest(automatic).ends_with("\"auto_backup\":true,\"media_left_out\":[\"media/gone.jpg\"]}"));
}

TEST(ManifestReader, ReadsWhatTheWriterWrites) {
  // The false pass leaves auto_backup and media_left_out out of the text, so equality holds only
  // if the reader fills in the same defaults; the true pass carries both.
  for (bool automatic : {false, true}) {
    Manifest m = sample();
    m.auto_backup = automatic;
    if (automatic) m.media_left_out = {"media/gone.jpg", "/home/ann/scan.jpg"};
    auto read = read_backup_manifest(write_backup_manifest(m));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, m);
  }
}

TEST(ManifestReader, AcceptsOtherOrdersExtraMembersArraysAndNullIdentifier) {
  // Members in reverse order plus an unknown one holding a nested array, object and null, which
  // the reader has to skip without losing its place.
  const std::string entry = "{\"size\":7,\"extra\":[1,{\"x\":null}],\"sha256\":\"ab\",\"name\":\"tree.db\"}";
  struct Case {
    std::string text;
    std::optional<std::string> tree_id;
    bool auto_backup;
  };
  // Array forms are positional, in the writer's member order. The second case stops after nine
  // values and the third after seven, so trailing optional members may be missing; an entry may be
  // an array or an object inside either form.
  const Case cases[] = {
      {"{\"entries\":[" + entry +
           "],\"includes_media\":true,\"tree_file\":\"t.qvl\",\"app_version\":\"0.5.0\",\"created_at\":\"unix:0\","
           "\"version\":1,\"format\":\"quorvel-backup\",\"note\":\"x\"}",
       std::nullopt, false},
      {"[\"quorvel-backup\",1,\"unix:0\",\"0.5.0\",\"t.qvl\",true,[[\"tree.db\",\"ab\",7]],\"id\",true]", "id", true},
      {"[\"quorvel-backup\",1,\"unix:0\",\"0.5.0\",\"t.qvl\",true,[" + entry + "]]", std::nullopt, false},
      {" {\"format\":\"quorvel-backup\",\"version\":1,\"created_at\":\"unix:0\",\"app_version\":\"0.5.0\","
       "\"tree_file\":\"t.qvl\",\"includes_media\":true,\"entries\":[" +
           entry + "],\"tree_id\":null}\r\n",
       std::nullopt, false},
  };
  for (const auto& c : cases) {
    auto read = read_backup_manifest(c.text);
    ASSERT_TRUE(read) << c.text << ": " << read.error();
    EXPECT_EQ(read->entries, (std::vector<ManifestEntry>{{"tree.db", "ab", 7}}));
    EXPECT_TRUE(read->includes_media);
    EXPECT_EQ(read->tree_id, c.tree_id);
    EXPECT_EQ(read->auto_backup, c.auto_backup);
  }
}

TEST(ManifestReader, RefusesWithTheReaderTexts) {
  // head opens the object and rest closes it, so a case can put one bad or repeated member between
  // valid ones.
  const std::string head = "{\"format\":\"quorvel-backup\",";
  const std::string rest =
      "\"created_at\":\"unix:0\",\"app_version\":\"0.5.0\",\"tree_file\":\"t\",\"includes_media\":false,"
      "\"entries\":[]}";
  struct Case {
    std::string text;
    std::string error_start;
  };
  // 4294967296 is 2^32, one above the largest u32, and 1.0 is refused although it is whole. The
  // first case lacks both created_at and entries, and the error names the earlier one. A null is
  // refused for auto_backup but accepted for tree_id.
  const Case cases[] = {
      {"{\"format\":\"quorvel-backup\",\"version\":1,\"app_version\":\"0.5.0\",\"tree_file\":\"t\",\"includes_media\":"
       "false}",
       "missing field `created_at` at line 1 column "},
      {head + "\"version\":\"1\"," + rest, "invalid type: string \"1\", expected u32 at line 1 column "},
      {head + "\"version\":1.0," + rest, "invalid type: floating point `1.0`, expected u32"},
      {head + "\"version\":4294967296," + rest, "invalid value: integer `4294967296`, expected u32"},
      {head + "\"format\":\"x\",\"version\":1," + rest, "duplicate field `format` at line 1 column "},
      {head + "\"version\":1," + rest + " {}", "trailing characters at line 1 column "},
      {"{\"format\":\"quorvel-backup\",\"version\":1,\"created_at\":\"unix:0\",\"app_version\":\"0.5.0\","
       "\"tree_file\":\"t\",\"includes_media\":false,\"entries\":[[\"tree.db\",\"ab\",-1]]}",
       "invalid value: integer `-1`, expected u64"},
      {"{\"format\":\"quorvel-backup\",\"version\":1,\"created_at\":\"unix:0\",\"app_version\":\"0.5.0\","
       "\"tree_file\":\"t\",\"includes_media\":false,\"entries\":[[\"tree.db\",\"ab\"]]}",
       "invalid length 2, expected struct ManifestEntry with 3 elements"},
      {"[\"quorvel-backup\",1,\"unix:0\"]", "invalid length 3, expected struct Manifest with 10 elements"},
      {"{\"format\":\"quorvel-backup\",\"version\":1,\"created_at\":\"unix:0\",\"app_version\":\"0.5.0\","
       "\"tree_file\":\"t\",\"includes_media\":false,\"entries\":[],\"auto_backup\":null}",
       "invalid type: null, expected a boolean"},
      {"\"manifest\"", "invalid type: string \"manifest\", expected struct Manifest"},
  };
  for (const auto& c : cases) {
    auto read = read_backup_manifest(c.text);
    ASSERT_FALSE(read) << c.text;
    // Only the start is compared, so the expected texts can stop before the column number, which
    // shifts with any edit to the input.
    EXPECT_TRUE(read.error().starts_with(c.error_start)) << c.text << "\n  gave: " << read.error();
  }
}

}  // namespace
}  // namespace qvl::app::backup
