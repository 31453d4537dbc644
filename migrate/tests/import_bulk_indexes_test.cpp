// An import into a new tree writes its rows without the indexes it does not
// read and fills the full-text index once at the end; the tree must come
// out as one written row by row: the same schema, the same rows, the same
// search results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import_transaction.hpp"
#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/reader.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "tree_fixture.hpp"
#include "tree_rows_dump.hpp"

namespace qvl::migrate {
namespace {

// The rows of `sql`, each its text columns joined by "|" (NULL as "NULL").
std::vector<std::string> texts(store::TreeDocument& doc, const std::string& sql) {
  auto rows = store::collect_rows<std::string>(
      doc, sql, {},
      [](const store::Row& row) -> std::expected<std::string, store::StoreError> {
        std::string line;
        for (int k = 0; k < row.column_count(); ++k) {
          auto value = row.get_optional_text(k);
          if (!value) return std::unexpected(value.error());
          line += (k ? "|" : "") + value->value_or("NULL");
        }
        return line;
      },
      store::StatementSource::Plain);
  EXPECT_TRUE(rows.has_value()) << sql;
  return rows.value_or(std::vector<std::string>{});
}

// The file imported into a new tree in memory, its indexes built as `build`
// says; the import's report, or its failure, as text.
std::string import_into(store::TreeDocument& doc, const std::filesystem::path& path, detail::IndexBuild build) {
  auto document = detail::read_gedcom_file(path.string());
  if (!document) return "unread: " + document.error();
  const std::string base = import_base_folder(path.string());
  auto stats = detail::run_checked_import(doc, *document, [&] {
    return detail::import_gedcom_records(doc, *document, base, OutsideMedia::Refused, build);
  });
  if (!stats) return "failed: " + stats.error();
  std::string report = std::to_string(stats->individuals) + " " + std::to_string(stats->families) + "\n";
  for (const std::string& line : stats->errors) report += line + "\n";
  return report;
}

// Every term of the full-text index with the person, column and place it
// stands at: two indexes that list the same answer every search alike.
std::vector<std::string> full_text_terms(store::TreeDocument& doc) {
  EXPECT_TRUE(
      doc.execute_batch("CREATE VIRTUAL TABLE IF NOT EXISTS temp.person_terms "
                        "USING fts5vocab(main, person_fts, instance)"));
  return texts(doc,
               "SELECT term, CAST(doc AS TEXT), col, CAST(offset AS TEXT) FROM temp.person_terms "
               "ORDER BY term, doc, col, offset");
}

std::vector<std::string> schema_rows(store::TreeDocument& doc) {
  return texts(doc, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
}

TEST(ImportBulkIndexes, ANewTreeComesOutAsOneWrittenRowByRow) {
  // Files of other programs with every kind of record, link, note, citation
  // and media object, broken pointers and remarriages among them.
  const std::filesystem::path samples = std::filesystem::path(QVL_FIXTURES_DIR) / "gedcom";
  for (const char* name : {"torture55/TGC551.ged", "gedcom70/maximal70.ged", "gedcom555/REMARR.GED",
                           "gedcom555/SSMARR.GED", "gedcom70/voidptr.ged", "other/sample-5.51.ged"}) {
    const std::filesystem::path path = samples / name;
    SCOPED_TRACE(name);
    store::TreeDocument after_rows = testing::memory_tree();
    store::TreeDocument row_by_row = testing::memory_tree();
    const std::vector<std::string> fresh_schema = schema_rows(after_rows);
    const std::vector<std::string> fresh_order = texts(after_rows, "SELECT name FROM sqlite_master ORDER BY rowid");
    const std::string report = import_into(row_by_row, path, detail::IndexBuild::RowByRow);
    EXPECT_EQ(import_into(after_rows, path, detail::IndexBuild::AfterRows), report);
    // The same objects with the same statements as a tree that was never
    // written to, and version 20.
    EXPECT_EQ(schema_rows(after_rows), fresh_schema);
    EXPECT_EQ(schema_rows(row_by_row), fresh_schema);
    EXPECT_EQ(texts(after_rows, "SELECT CAST(user_version AS TEXT) FROM pragma_user_version"),
              std::vector<std::string>{"20"});
    EXPECT_EQ(texts(after_rows, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    // The indexes were set aside and made again: their schema rows come
    // after the others now.
    EXPECT_NE(texts(after_rows, "SELECT name FROM sqlite_master ORDER BY rowid"), fresh_order);
    EXPECT_EQ(texts(row_by_row, "SELECT name FROM sqlite_master ORDER BY rowid"), fresh_order);
    // Every row alike but for the clock; the full-text index's own tables
    // are laid out otherwise, but it finds the same persons by the same terms.
    EXPECT_EQ(testing::tree_rows_dump(after_rows, "person_fts"), testing::tree_rows_dump(row_by_row, "person_fts"));
    const std::vector<std::string> terms = full_text_terms(row_by_row);
    EXPECT_EQ(full_text_terms(after_rows), terms);
    EXPECT_EQ(
        texts(after_rows,
              "SELECT CAST(rowid AS TEXT) FROM person_fts WHERE person_fts MATCH 'a* OR e* OR 1*' ORDER BY rowid"),
        texts(row_by_row,
              "SELECT CAST(rowid AS TEXT) FROM person_fts WHERE person_fts MATCH 'a* OR e* OR 1*' ORDER BY rowid"));
  }
}

// A tree with persons already keeps its indexes and triggers through the
// import: making them again would cost the whole tree's rows.
TEST(ImportBulkIndexes, ATreeWithRowsKeepsItsIndexesThroughTheImport) {
  store::TreeDocument doc = testing::memory_tree();
  const std::filesystem::path path = std::filesystem::path(QVL_FIXTURES_DIR) / "gedcom" / "gedcom555" / "REMARR.GED";
  const std::vector<std::string> fresh_order = texts(doc, "SELECT name FROM sqlite_master ORDER BY rowid");
  EXPECT_EQ(import_into(doc, path, detail::IndexBuild::AfterRows).rfind("failed", 0), std::string::npos);
  const std::vector<std::string> first_order = texts(doc, "SELECT name FROM sqlite_master ORDER BY rowid");
  EXPECT_NE(first_order, fresh_order);
  EXPECT_EQ(import_into(doc, path, detail::IndexBuild::AfterRows).rfind("failed", 0), std::string::npos);
  EXPECT_EQ(texts(doc, "SELECT name FROM sqlite_master ORDER BY rowid"), first_order);
  EXPECT_TRUE(doc.execute_batch("INSERT INTO person_fts(person_fts) VALUES('integrity-check')"));
}

}  // namespace
}  // namespace qvl::migrate
