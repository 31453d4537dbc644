// Display and debug texts of StoreError.
#include "qvl/store/db/store_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace qvl::store {
namespace {

// Compares exact strings to check how a StoreError is turned into text: format_store_error gives
// what is shown, debug_store_error names the variant, and text() holds the bare message. The
// sentence defined here feeds the first test whole, wrapped in a longer message and cut short,
// which probes the rule that recognises it from both sides. No database is opened; the errors are
// built directly through the factories.
const std::string privatized = "This tree is privatized. Turn off File \xE2\x86\x92 Privatize File to make changes.";

TEST(StoreErrorTest, DisplayTextFollowsThePrivatizedRule) {
  struct Case {
    StoreError error;
    std::string shown;
  };
  // The sentence decides, not the code: code 1 with it inside a longer message shows it bare,
  // while code 1811 without its final full stop falls back to the "database: " prefix.
  const Case cases[] = {
      {StoreError::sqlite(19, "UNIQUE constraint failed: person.guid"),
       "database: UNIQUE constraint failed: person.guid"},
      {StoreError::sqlite(1811, privatized), privatized},
      {StoreError::sqlite(1, "abort: " + privatized + " in UPDATE person at offset 3"), privatized},
      {StoreError::sqlite(1811, privatized.substr(0, privatized.size() - 1)),
       "database: " + privatized.substr(0, privatized.size() - 1)},
      {StoreError::message("database: already prefixed"), "database: already prefixed"},
      {StoreError::message(privatized), privatized},
      {StoreError::message(""), ""},
      {StoreError::no_rows(), "database: Query returned no rows"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_store_error(c.error), c.shown);
}

// size() counts bytes: the arrow takes three in UTF-8, so 72 characters make 74.
TEST(StoreErrorTest, PrivatizedTextIs74Bytes) { EXPECT_EQ(privatized.size(), 74u); }

TEST(StoreErrorTest, DebugFormNamesTheVariant) {
  EXPECT_EQ(debug_store_error(StoreError::message("person not found")), "Message(\"person not found\")");
  EXPECT_EQ(debug_store_error(StoreError::no_rows()), "Sql(QueryReturnedNoRows)");
  EXPECT_EQ(debug_store_error(StoreError::sqlite(2067, "UNIQUE constraint failed: tag.name")),
            "Sql(SqliteFailure(code 2067, \"UNIQUE constraint failed: tag.name\"))");
}

TEST(StoreErrorTest, OsErrorsCarryTheSystemTextAndCode) {
  EXPECT_EQ(os_error_text(EEXIST), "File exists (os error 17)");
  EXPECT_EQ(StoreError::os_error("cannot create 'x': ", ENOENT).text(),
            "cannot create 'x': No such file or directory (os error 2)");
  EXPECT_FALSE(StoreError::os_error("", EACCES).is_sql());
}

}  // namespace
}  // namespace qvl::store
