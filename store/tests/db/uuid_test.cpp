// Version-4 UUIDs, one at a time and many at once.
//
// The tests that need to know the random bytes put a random method of their
// own in front of OpenSSL's generator for their duration (the deprecated
// RAND_METHOD interface is the one way to make RAND_bytes give chosen bytes
// or fail).
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/rand.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "qvl/store/db/uuid.hpp"

namespace qvl::store {
namespace {

bool is_uuid_v4_text(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = text[i];
    if (hyphen_place != (c == '-')) return false;
    if (!hyphen_place && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  const char variant = text[19];
  return text[14] == '4' && (variant == '8' || variant == '9' || variant == 'a' || variant == 'b');
}

// What the scripted random method hands out: the byte counts asked for, the
// next byte of a counting sequence, and the request (counted from 0) that
// fails, if any.
struct ScriptedSource {
  std::vector<int> requests;
  unsigned char next = 0;
  std::optional<std::size_t> failing_request;
};
ScriptedSource* scripted = nullptr;

int scripted_bytes(unsigned char* buffer, int count) {
  const std::size_t request = scripted->requests.size();
  scripted->requests.push_back(count);
  if (scripted->failing_request == request) return 0;
  for (int i = 0; i < count; ++i) buffer[i] = scripted->next++;
  return 1;
}

int scripted_status() { return 1; }

const RAND_METHOD scripted_method = {nullptr, scripted_bytes, nullptr, nullptr, scripted_bytes, scripted_status};

// Sends RAND_bytes to a ScriptedSource while it lives.
class UuidWithScriptedRandom : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = RAND_get_rand_method();
    scripted = &source_;
    ASSERT_EQ(RAND_set_rand_method(&scripted_method), 1);
  }
  void TearDown() override {
    RAND_set_rand_method(previous_);
    scripted = nullptr;
  }

  ScriptedSource source_;

 private:
  const RAND_METHOD* previous_ = nullptr;
};

TEST(Uuid, SingleAndBatchAreWellFormedAndDistinct) {
  auto one = new_uuid_v4();
  ASSERT_TRUE(one.has_value());
  EXPECT_TRUE(is_uuid_v4_text(*one)) << *one;

  for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{1000}, std::size_t{5000}}) {
    auto batch = new_uuids_v4(count);
    ASSERT_TRUE(batch.has_value()) << count;
    ASSERT_EQ(batch->size(), count);
    std::unordered_set<std::string> distinct(batch->begin(), batch->end());
    EXPECT_EQ(distinct.size(), count);
    EXPECT_FALSE(distinct.contains(*one));
    for (const std::string& text : *batch) ASSERT_TRUE(is_uuid_v4_text(text)) << text;
  }
}

TEST_F(UuidWithScriptedRandom, TextIsTheBytesInOrderWithVersionAndVariantSet) {
  auto single = new_uuid_v4();
  ASSERT_TRUE(single.has_value());
  EXPECT_EQ(*single, "00010203-0405-4607-8809-0a0b0c0d0e0f");

  source_.next = 0xff;
  auto batch = new_uuids_v4(2);
  ASSERT_TRUE(batch.has_value());
  EXPECT_EQ(*batch,
            (std::vector<std::string>{"ff000102-0304-4506-8708-090a0b0c0d0e", "0f101112-1314-4516-9718-191a1b1c1d1e"}));
  EXPECT_EQ(source_.requests, (std::vector<int>{16, 32}));
}

TEST_F(UuidWithScriptedRandom, ManyUuidsTakeFewRequestsAndNoneIsDrawnForZero) {
  ASSERT_TRUE(new_uuids_v4(0).has_value());
  EXPECT_TRUE(source_.requests.empty());

  auto batch = new_uuids_v4(5000);
  ASSERT_TRUE(batch.has_value());
  ASSERT_EQ(batch->size(), 5000u);
  EXPECT_EQ(source_.requests, (std::vector<int>{4096 * 16, 904 * 16}));
  // The second request goes on with the bytes after the first one's.
  EXPECT_EQ((*batch)[4096].substr(0, 8), "00010203");
}

TEST_F(UuidWithScriptedRandom, AFailingSourceGivesTheMessageAndNoUuid) {
  source_.failing_request = 0;
  auto single = new_uuid_v4();
  ASSERT_FALSE(single.has_value());
  EXPECT_EQ(single.error().text(), "the system random source failed");

  // A failure in a later request of a batch still hands out none.
  source_.requests.clear();
  source_.failing_request = 1;
  auto batch = new_uuids_v4(5000);
  ASSERT_FALSE(batch.has_value());
  EXPECT_EQ(batch.error().text(), "the system random source failed");
  EXPECT_EQ(source_.requests.size(), 2u);
}

}  // namespace
}  // namespace qvl::store
