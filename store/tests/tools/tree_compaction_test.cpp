// Tree compaction on tree files: free pages are given back and the
// write-ahead log emptied; a damaged tree is refused and left as it was.
#include "qvl/store/tools/tree_compaction.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db/tree_document_fixture.hpp"
#include "qvl/store/db/row_list.hpp"

namespace qvl::store::tools {
namespace {

using store::test_support::exec;
using store::test_support::exec_file;
using store::test_support::scalar;
using store::test_support::TempDir;

// GoogleTest builds a new fixture for each test, so no test sees another's tree files. The
// documents are locals of the test bodies and are gone before dir_ is destroyed.
class TreeCompactionTest : public ::testing::Test {
 protected:
  // Opening a name again within one test reaches the same file, which the damaged-tree test relies
  // on. The document is moved out, so the caller's scope decides how long it lives.
  TreeDocument open_tree(const std::string& name) {
    auto doc = open_connection(dir_.file(name));
    EXPECT_TRUE(doc.has_value()) << (doc ? "" : doc.error().text());
    return std::move(*doc);
  }
  // Many persons with long texts, then all of them deleted: free pages.
  void fill_and_empty(TreeDocument& doc) {
    // 3000 rows with 500 characters each make about 1.5 MB of text. DELETE only puts the emptied
    // pages on the free list, which gives compaction something to return.
    exec(doc,
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 3000) "
         "INSERT INTO person(guid, display_name, extension) SELECT 'g' || i, 'Person ' || i, "
         "printf('%.500c', 'x') FROM n;"
         "DELETE FROM person;");
  }
  TempDir dir_;
};

TEST_F(TreeCompactionTest, GivesFreePagesBackAndEmptiesTheLog) {
  TreeDocument doc = open_tree("tree.qvl");
  fill_and_empty(doc);
  auto compacted = compact_tree(doc);
  ASSERT_TRUE(compacted.has_value()) << compacted.error().text();
  EXPECT_EQ(compacted->integrity, "ok");
  EXPECT_LT(compacted->bytes_after, compacted->bytes_before);
  // The reported size must agree with one measured afresh on the same connection.
  EXPECT_EQ(compacted->bytes_after, *database_size(doc));
  EXPECT_EQ(scalar(doc, "PRAGMA freelist_count"), "0");
  // file_size throws when the file is missing, so the log must still exist, with length zero,
  // while the document is open.
  EXPECT_EQ(std::filesystem::file_size(dir_.file("tree.qvl-wal")), 0u);

  // Compacting a compacted tree changes nothing.
  auto again = compact_tree(doc);
  ASSERT_TRUE(again.has_value()) << again.error().text();
  // Nothing is written between the two runs, so the second must start at the size where the first
  // ended.
  EXPECT_EQ(again->bytes_before, compacted->bytes_after);
  EXPECT_EQ(again->bytes_after, again->bytes_before);
}

TEST_F(TreeCompactionTest, DatabaseSizeIsPageCountTimesPageSize) {
  TreeDocument doc = open_tree("size.qvl");
  auto size = database_size(doc);
  ASSERT_TRUE(size.has_value()) << size.error().text();
  const std::int64_t pages = *query_integer(doc, "PRAGMA page_count", {});
  const std::int64_t page_size = *query_integer(doc, "PRAGMA page_size", {});
  EXPECT_EQ(*size, pages * page_size);
  // Rules out an equality that holds only because both sides are zero.
  EXPECT_GT(*size, 0);
}

TEST_F(TreeCompactionTest, RefusesADamagedTreeAndLeavesItUntouched) {
  const std::string path = dir_.file("damaged.qvl");
  {
    // The block ends this document's life before the schema is edited from outside, so the later
    // open reads the altered definition.
    TreeDocument doc = open_tree("damaged.qvl");
    fill_and_empty(doc);
    // The index is built over a and holds 1 and 3; once its definition names b, the check looks
    // for 2 and 4 and does not find them. The checkpoint first moves everything from the log into
    // the main file.
    exec(doc,
         "CREATE TABLE probe(a, b); CREATE INDEX probe_a ON probe(a); "
         "INSERT INTO probe VALUES (1, 2), (3, 4); PRAGMA wal_checkpoint(TRUNCATE);");
  }
  // The index's definition no longer fits its entries: the integrity check
  // reports the rows as missing from it.
  exec_file(path,
            "PRAGMA writable_schema=ON; "
            "UPDATE sqlite_master SET sql='CREATE INDEX probe_a ON probe(b)' WHERE name='probe_a';");
  TreeDocument doc = open_tree("damaged.qvl");
  // A compaction would bring this count to 0, so it must start above 0 for the comparison at the
  // end to prove that nothing ran.
  const std::string free_before = scalar(doc, "PRAGMA freelist_count");
  ASSERT_NE(free_before, "0");
  // Taken before the attempt, so the expected message quotes SQLite's own wording instead of a
  // text fixed here.
  const std::string first_problem = scalar(doc, "PRAGMA integrity_check");
  ASSERT_NE(first_problem, "ok");

  auto refused = compact_tree(doc);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(),
            "The tree failed its integrity check (" + first_problem + "); restore a backup instead of compacting.");
  EXPECT_EQ(scalar(doc, "PRAGMA freelist_count"), free_before);
}

}  // namespace
}  // namespace qvl::store::tools
