// The genealogy edit frame: a failed body and a failed release both leave
// the tree as it was and no savepoint open.
#include "qvl/store/history/genealogy_edit.hpp"

#include <gtest/gtest.h>

#include "history/history_fixture.hpp"

namespace qvl::store {
namespace {

using test_support::exec;

class GenealogyEditTest : public test_support::PersonTree {};

TEST_F(GenealogyEditTest, FailedReleaseRollsBackAndClosesTheFrame) {
  // With deferred foreign keys the outermost RELEASE is where a dangling
  // link is refused.
  exec(doc(), "PRAGMA defer_foreign_keys = ON");
  auto result = with_genealogy_edit(doc(), [](TreeDocument& d) -> std::expected<int, StoreError> {
    auto inserted = d.execute_batch("INSERT INTO child_link (child_id, relationship_id) VALUES (998, 999)");
    if (!inserted) return std::unexpected(inserted.error());
    return 1;
  });
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().text(), "FOREIGN KEY constraint failed");
  EXPECT_TRUE(doc().is_autocommit());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM child_link"), "0");
}

TEST_F(GenealogyEditTest, InnerFailureRollsBackOnlyTheInnerFrame) {
  auto result = with_genealogy_edit(doc(), [](TreeDocument& d) -> std::expected<void, StoreError> {
    if (auto done = d.execute_batch("INSERT INTO setting (name, value) VALUES ('outer', '1')"); !done) return done;
    auto inner = with_genealogy_edit(d, [](TreeDocument& i) -> std::expected<void, StoreError> {
      if (auto done = i.execute_batch("INSERT INTO setting (name, value) VALUES ('inner', '1')"); !done) return done;
      return std::unexpected(StoreError::message("inner failed"));
    });
    EXPECT_EQ(inner.error().text(), "inner failed");
    return {};
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(scalar("SELECT group_concat(name) FROM setting WHERE name IN ('outer', 'inner')"), "outer");
}

}  // namespace
}  // namespace qvl::store
