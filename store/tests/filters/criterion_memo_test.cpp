// Evaluations that take a criterion's matches from the memo answer as fresh
// ones do: again on unchanged rows, and never with the rows of before once
// they changed, whoever changed them: the connection itself, another one
// whose commit a reader's next snapshot sees, or a transaction rolled back.
#include "qvl/store/filters/criterion_memo.hpp"

#include <gtest/gtest.h>

#include "db/tree_document_fixture.hpp"
#include "qvl/store/db/data_state.hpp"
#include "qvl/store/db/reader_pool.hpp"
#include "qvl/store/db/transaction.hpp"
#include "qvl/store/filters/filter_evaluation.hpp"

namespace qvl::store {
namespace {

using Ids = std::vector<std::int64_t>;

// Puts one criterion to the store again and again while the rows beneath it change, and checks
// that the answer follows them. The fixture keeps a single memo for a test's connections, so a
// match kept for one could reach another if their data states were equal. A state is asked for
// with data_state and is half of the memo's key, the criterion being the other half. The word
// "Ann" is also contained in "Anna", so adding an Anna must change the answer.
const Criterion named_ann{"name", std::nullopt, "contains", "Ann", true, false};

class CriterionMemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = create_tree(path, "Memo");
    ASSERT_TRUE(created) << created.error().text();
    writer.emplace(std::move(*created));
    ann = add_person("Ann");
    add_person("Bob");
  }

  // The person's id is read before the second insert, which would replace the connection's last
  // row id with that of the name.
  std::int64_t add_person(const std::string& given) {
    sql(*writer, "INSERT INTO person(guid, display_name) VALUES('" + given + "', '" + given + "')");
    const std::int64_t id = writer->last_insert_rowid();
    sql(*writer,
        "INSERT INTO person_name(person_id, given, preferred) VALUES(" + std::to_string(id) + ", '" + given + "', 1)");
    return id;
  }

  // A gtest ASSERT needs a function returning void, and on failure it leaves this helper, not the
  // test that called it.
  static void sql(TreeDocument& doc, const std::string& text) {
    auto done = doc.execute_batch(text);
    ASSERT_TRUE(done) << text << ": " << done.error().text();
  }

  Ids named_ann_ids(TreeDocument& doc) {
    auto result = evaluate_filter_conditions(doc, {CriteriaCondition{true, named_ann}}, &memo);
    EXPECT_TRUE(result) << (result ? "" : result.error().text());
    return result ? result->ids : Ids{};
  }

  test_support::TempDir dir;
  // Built from dir, so dir has to stay declared above it. The tree is a real file because a pool
  // or a second connection opens it by path.
  std::string path = dir.file("Memo.qvl");
  std::optional<TreeDocument> writer;
  CriterionMemo memo;
  std::int64_t ann = 0;
};

TEST_F(CriterionMemoTest, UnchangedRowsAnswerFromTheMemoAndChangedOnesAfresh) {
  EXPECT_EQ(named_ann_ids(*writer), Ids{ann});
  auto state = data_state(*writer);
  // Two levels are checked: the call succeeded, and it gave a state at all. Inside a write
  // transaction the second is empty.
  ASSERT_TRUE(state && *state);
  EXPECT_NE(memo.find(**state, named_ann), nullptr) << "kept for the state it was read in";
  EXPECT_EQ(named_ann_ids(*writer), Ids{ann});

  const std::int64_t anna = add_person("Anna");
  EXPECT_EQ(named_ann_ids(*writer), (Ids{ann, anna})) << "the connection's own change";
  // Changes a row without adding one, so a check that merely counted rows would miss it.
  sql(*writer, "UPDATE person_name SET given = 'Eve' WHERE person_id = " + std::to_string(ann));
  EXPECT_EQ(named_ann_ids(*writer), Ids{anna});
}

TEST_F(CriterionMemoTest, AReaderSeesTheCommitsOfTheWriterInItsNextSnapshot) {
  // With one connection in the pool, the second lease gets the connection of the first. The inner
  // block gives the first lease back before the writer commits.
  ReaderPool pool(1);
  pool.open(path);
  {
    auto lease = pool.lease();
    ASSERT_TRUE(lease) << lease.error().text();
    EXPECT_EQ(named_ann_ids(lease->document()), Ids{ann});
  }
  const std::int64_t anna = add_person("Anna");
  auto lease = pool.lease();
  ASSERT_TRUE(lease) << lease.error().text();
  EXPECT_EQ(named_ann_ids(lease->document()), (Ids{ann, anna})) << "the same connection, a later snapshot";
}

TEST_F(CriterionMemoTest, RowsReadInsideAWriteTransactionAreNotKept) {
  {
    // Never committed, so the end of the block rolls Anna back. If her match had been kept, the
    // evaluation after the block would still return two persons.
    auto transaction = Transaction::begin(*writer, BeginMode::Immediate);
    ASSERT_TRUE(transaction) << transaction.error().text();
    add_person("Anna");
    EXPECT_EQ(named_ann_ids(*writer).size(), 2u);
    auto state = data_state(*writer);
    ASSERT_TRUE(state);
    EXPECT_FALSE(*state) << "no state while the connection may take its changes back";
  }  // rolled back
  EXPECT_EQ(named_ann_ids(*writer), Ids{ann});
}

TEST_F(CriterionMemoTest, TwoConnectionsNeverShareAState) {
  auto other = open_tree_file(path);
  ASSERT_TRUE(other) << other.error().text();
  auto first = data_state(*writer);
  auto second = data_state(*other);
  ASSERT_TRUE(first && *first && second && *second);
  // Both connections look at the same file with the same rows, and still their states must differ.
  EXPECT_NE(**first, **second);
}

TEST(CriterionMemoCapacity, DropsTheLeastRecentlyUsedBeyondItsIdsButKeepsTheNewest) {
  // The limit counts ids, not entries. The sets of a (2) and b (1) fill it; the lookup of a leaves
  // b as the oldest, so adding c (1) makes 4 and drops b. The last set has 4 ids, over the limit
  // by itself: a and c go, and it stays.
  CriterionMemo memo(3);
  const DataState state{1, 1, 0};
  Criterion a = named_ann, b = named_ann, c = named_ann;
  b.value = "Bob";
  c.value = "Cid";
  memo.keep(state, a, std::make_shared<const PersonIdSet>(PersonIdSet{1, 2}));
  memo.keep(state, b, std::make_shared<const PersonIdSet>(PersonIdSet{3}));
  EXPECT_NE(memo.find(state, a), nullptr);  // now the most recently used
  memo.keep(state, c, std::make_shared<const PersonIdSet>(PersonIdSet{4}));
  EXPECT_EQ(memo.find(state, b), nullptr);
  EXPECT_NE(memo.find(state, a), nullptr);
  EXPECT_NE(memo.find(state, c), nullptr);
  memo.keep(state, b, std::make_shared<const PersonIdSet>(PersonIdSet{5, 6, 7, 8}));
  EXPECT_NE(memo.find(state, b), nullptr) << "the newest stays, however large";
  EXPECT_EQ(memo.find(state, a), nullptr);
  EXPECT_EQ(memo.find(DataState{2, 1, 0}, b), nullptr) << "another connection's state";
}

}  // namespace
}  // namespace qvl::store
