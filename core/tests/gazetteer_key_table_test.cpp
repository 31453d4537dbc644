// The gazetteer's flat key table: dense numbers in insertion order, and
// nothing lost when the table grows past its reservation.
#include "qvl/core/gazetteer_key_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvl::core {
namespace {

TEST(GazetteerKeyTable, NumbersKeysDenselyAndKeepsThemAcrossGrowth) {
  std::vector<std::string> texts;
  for (int i = 0; i < 5000; ++i) texts.push_back("key " + std::to_string(i));
  GazetteerKeyTable table;
  EXPECT_FALSE(table.find("key 0"));
  table.reserve(10);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    auto [number, added] = table.insert(texts[i]);
    ASSERT_TRUE(added);
    ASSERT_EQ(number, i);
  }
  EXPECT_EQ(table.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(table.find(texts[i]), i);
    EXPECT_EQ(table.insert(texts[i]), std::make_pair(static_cast<std::uint32_t>(i), false));
    EXPECT_EQ(table.key(static_cast<std::uint32_t>(i)), texts[i]);
  }
  EXPECT_FALSE(table.find("key 5000"));
  EXPECT_FALSE(table.find(""));
  EXPECT_EQ(table.insert(""), std::make_pair(static_cast<std::uint32_t>(texts.size()), true));
  EXPECT_EQ(table.find(""), texts.size());
}

}  // namespace
}  // namespace qvl::core
