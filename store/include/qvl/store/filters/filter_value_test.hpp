// How a criterion compares a person's values with its own value: the
// condition and value are read once into a ValueTest (refusing unusable
// values with a message), then each person's list of values is matched
// against it. Pure functions over values in memory; nothing reads the tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

struct Criterion;

//! Every word (or, without match-all, one word) occurs in one entry.
struct WordsTest {
  std::vector<std::string> words;  //!< lower-cased words of the value
  bool match_all = true;           //!< every word must occur
};
//! The lower-cased entry equals the text.
struct TextTest {
  std::string text;  //!< lower-cased value
};
//! The entry's date range overlaps, follows or precedes the value's.
struct DateTest {
  std::int64_t low = 0;   //!< first day of the value, yyyymmdd
  std::int64_t high = 0;  //!< last day of the value, yyyymmdd
  int direction = 0;      //!< -1 before, 0 overlap, +1 after
};
//! The entry read as a number compares with the value.
struct NumberTest {
  std::int64_t number = 0;  //!< the value
  int direction = 0;        //!< -1 less, 0 equal, +1 greater
};
//! The entry equals a code, ASCII case ignored.
struct CodeTest {
  std::string code;  //!< the code compared with
};

//! The test read from a criterion's condition and value.
using ValueTest = std::variant<WordsTest, TextTest, DateTest, NumberTest, CodeTest>;

//! The test of a criterion; none for the conditions without a value. Fails
//! with "Unknown filter condition: {}", "Enter a {} to filter by.", the
//! not-a-number message or the incorrect-date message.
[[nodiscard]] std::expected<std::optional<ValueTest>, StoreError> read_value_test(const Criterion& criterion);

//! What one person's values under a criterion's subject come to: how many
//! there are, how many are not blank, and whether one of those passes the
//! value test.
struct ValueSummary {
  std::size_t values = 0;   //!< every value, blank ones included
  std::size_t present = 0;  //!< the values that are not blank
  bool passed = false;      //!< a present value passes the test

  bool operator==(const ValueSummary&) const = default;
};

//! Whether one value (trimmed, not blank) passes the test.
bool passes_value_test(std::string_view value, const ValueTest& test);

//! Whether a person whose values come to `values` passes the condition.
//! Conditions with a value test read `passed`, the others only the counts.
bool matches_value_test(const ValueSummary& values, std::string_view condition, const std::optional<ValueTest>& test);

//! The first and last day (yyyymmdd, negative years before the era) that a
//! date text covers; none for a text without a year.
std::optional<std::pair<std::int64_t, std::int64_t>> date_filter_range(std::string_view text);

//! "M", "F" or "U" for the sex words (m, male, f, female, u, unknown; ASCII
//! case ignored); none otherwise.
std::optional<std::string> sex_code(std::string_view text);

//! Whether the criterion compares dates: "anyFactDate", or a "fact:"
//! subject whose field is absent or "date".
bool is_date_criterion(const Criterion& criterion);

}  // namespace qvl::store
