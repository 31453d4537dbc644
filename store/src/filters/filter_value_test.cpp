// Reading and matching the value test of a filter criterion.
#include "qvl/store/filters/filter_value_test.hpp"

#include <fmt/format.h>

#include <cassert>
#include <charconv>

#include "qvl/core/date.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/filters/smart_filters.hpp"

namespace qvl::store {

namespace {

using TestResult = std::expected<std::optional<ValueTest>, StoreError>;

// Built in place: moving a finished variant into the result trips a false
// maybe-uninitialized warning of g++ 12.
template <class T>
[[nodiscard]] TestResult test_of(T test) {
  TestResult out{std::in_place};
  out->emplace(std::in_place_type<T>, std::move(test));
  return out;
}

bool is_numeric(const Criterion& c) { return c.subject == "spouseCount"; }

bool is_coded(const Criterion& c) {
  return c.subject == "sex" || c.subject == "fact:SEX" || c.subject == "unionType" || c.subject == "childType" ||
         c.subject == "unionStatus";
}

StoreError unknown_condition(const Criterion& c) {
  return StoreError::message(fmt::format("Unknown filter condition: {}", c.condition));
}

StoreError enter_a(std::string_view what) { return StoreError::message(fmt::format("Enter a {} to filter by.", what)); }

// An optional sign and ASCII digits that fit 64 bits.
std::optional<std::int64_t> read_number(std::string_view text) {
  std::string_view digits = text;
  // Strips a single sign, so "+-5" fails the digit check below.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  // `from_chars` takes a leading minus but no plus, so "+7" is rebuilt as "7" while "-7" keeps its
  // sign.
  std::string normal = text.front() == '-' ? "-" + std::string(digits) : std::string(digits);
  std::int64_t n = 0;
  auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), n);
  // Digits that overflow are refused here: 9223372036854775808 is one too large and gives no
  // number.
  if (ec != std::errc{} || end != normal.data() + normal.size()) return std::nullopt;
  return n;
}

// `direction` is the sign that comparing an entry with the number must give: -1 below, 0 equal, 1
// above.
[[nodiscard]] std::expected<std::optional<ValueTest>, StoreError> number_test(std::string_view value, int direction) {
  auto n = read_number(value);
  if (!n)
    return std::unexpected(StoreError::message(fmt::format(
        "The value {} is not a valid number. Please re-enter the value using a valid number format.", value)));
  return test_of(NumberTest{*n, direction});
}

[[nodiscard]] std::expected<std::optional<ValueTest>, StoreError> date_test(std::string_view value, int direction) {
  if (value.empty()) return std::unexpected(enter_a("date"));
  auto range = date_filter_range(value);
  if (!range)
    return std::unexpected(StoreError::message("The date is incorrect. Check the format of the date and try again."));
  return test_of(DateTest{range->first, range->second, direction});
}

// Takes the signed year, with BC years negative: 1900 is no leap year, 2000 is, and -44 counts as
// one.
bool leap(std::int64_t year) {
  std::int64_t y = year < 0 ? -year : year;
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

std::int64_t last_day(std::int64_t year, std::int64_t month) {
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12: return 31;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    case 2: return leap(year) ? 29 : 28;
    default: return 0;
  }
}

// The year must be set, as it is dereferenced unchecked; `date_filter_range` tests for it before
// asking for a bound.
std::int64_t signed_year(const core::DatePart& part) { return part.bc ? -std::int64_t{*part.year} : *part.year; }

// Packs a date into one sortable number, year * 10000 + month * 100 + day, with missing parts
// taken as the earliest: 1850 gives 18500101. For 44 BC it is -440000 + 101 = -439899, which still
// sorts before the bounds of 43 BC.
std::int64_t low_bound(const core::DatePart& part) {
  return signed_year(part) * 10000 + std::int64_t{part.month.value_or(1)} * 100 + part.day.value_or(1);
}

// The counterpart of `low_bound`, with missing parts taken as the latest: 1850 gives 18501231 and
// February 1900 gives 19000228.
std::int64_t high_bound(const core::DatePart& part) {
  std::int64_t year = signed_year(part);
  std::int64_t month = part.month.value_or(12);
  std::int64_t day = part.day ? std::int64_t{*part.day} : last_day(year, month);
  return year * 10000 + month * 100 + day;
}

bool has_year(const std::optional<core::DatePart>& part) { return part && part->year; }

bool equals_code(std::string_view entry, std::string_view code) {
  return entry.size() == code.size() && core::ascii_iequals(entry, code);
}

}  // namespace

// A fact subject without a field counts as a date. That includes "fact:SEX", so callers must test
// for coded subjects first.
bool is_date_criterion(const Criterion& c) {
  if (c.subject == "anyFactDate") return true;
  return c.subject.starts_with("fact:") && (!c.field || *c.field == "date");
}

// Folds letters and words in either case to one code, so "Male" and "m" both give "M". For other
// text there is no code, and callers fall back on the text itself.
std::optional<std::string> sex_code(std::string_view text) {
  std::string lower = core::ascii_to_lower(text);
  if (lower == "m" || lower == "male") return "M";
  if (lower == "f" || lower == "female") return "F";
  if (lower == "u" || lower == "unknown") return "U";
  return std::nullopt;
}

// Turns a date text into inclusive packed bounds, used for the filter's value and for the entries
// alike, so the two compare directly. Without a year there is no range.
std::optional<std::pair<std::int64_t, std::int64_t>> date_filter_range(std::string_view text) {
  core::DateValue date = core::parse_date(text);
  using Range = std::optional<std::pair<std::int64_t, std::int64_t>>;
  auto one = [](const core::DatePart& part) -> Range {
    if (!part.year) return std::nullopt;
    return std::pair{low_bound(part), high_bound(part)};
  };
  if (auto* d = std::get_if<core::DateExact>(&date.kind)) return one(d->part);
  // Before and after dates give the range of the date they name, not an open-ended one: for 1850
  // that is 18500101 to 18501231.
  if (auto* d = std::get_if<core::DateBefore>(&date.kind)) return one(d->part);
  if (auto* d = std::get_if<core::DateAfter>(&date.kind)) return one(d->part);
  if (auto* d = std::get_if<core::DateBetween>(&date.kind)) {
    if (!d->start.year || !d->end.year) return std::nullopt;
    return std::pair{low_bound(d->start), high_bound(d->end)};
  }
  if (auto* d = std::get_if<core::DateFromTo>(&date.kind)) {
    bool start = has_year(d->start);
    bool end = has_year(d->end);
    if (!start && !end) return std::nullopt;
    // When one end lacks a year the other supplies both bounds, so a span from 1850 with no end
    // covers 18500101 to 18501231.
    return std::pair{start ? low_bound(*d->start) : low_bound(*d->end),
                     end ? high_bound(*d->end) : high_bound(*d->start)};
  }
  return std::nullopt;
}

// Success has two forms: a test to apply to the entries, or an empty optional for conditions that
// ask about presence alone. Bad values and unknown conditions come back as errors.
std::expected<std::optional<ValueTest>, StoreError> read_value_test(const Criterion& c) {
  std::string_view value = core::trim_white_space(c.value);
  const std::string& cond = c.condition;
  if (cond == "blank" || cond == "notBlank" || cond == "exists" || cond == "notExists")
    return std::optional<ValueTest>{};
  if (cond == "contains" || cond == "notContains") {
    if (value.empty()) return std::unexpected(enter_a("value"));
    WordsTest words{{}, c.match_all};
    // Lowered here because entries are lowered before the search. The value is not blank at this
    // point, so there is at least one word.
    for (auto piece : core::split_white_space(value)) words.words.push_back(core::to_lower(piece));
    return test_of(std::move(words));
  }
  // Both conditions build the same test; `matches_value_test` does the negating later.
  if (cond == "equals" || cond == "notEquals") {
    if (is_numeric(c)) return number_test(value, 0);
    // Must come before the date check, since "fact:SEX" without a field would pass as a date
    // criterion too.
    if (is_coded(c)) {
      if (value.empty()) return std::unexpected(enter_a("value"));
      std::string code(value);
      // Text that is no known sex is kept as typed and compared as it stands.
      if (c.subject == "sex" || c.subject == "fact:SEX") code = sex_code(value).value_or(code);
      return test_of(CodeTest{std::move(code)});
    }
    if (is_date_criterion(c)) return date_test(value, 0);
    if (value.empty()) return std::unexpected(enter_a("value"));
    return test_of(TextTest{core::to_lower(value)});
  }
  if (cond == "before" || cond == "after") {
    int direction = cond == "before" ? -1 : 1;
    if (is_numeric(c)) return number_test(value, direction);
    if (is_date_criterion(c)) return date_test(value, direction);
    return std::unexpected(unknown_condition(c));
  }
  if (cond == "lessThan" || cond == "greaterThan") {
    if (is_numeric(c)) return number_test(value, cond == "lessThan" ? -1 : 1);
    return std::unexpected(unknown_condition(c));
  }
  return std::unexpected(unknown_condition(c));
}

// Tests a single entry and ignores negation. An entry that cannot be read as the date or number
// the test needs does not pass.
bool passes_value_test(std::string_view entry, const ValueTest& test) {
  struct Visitor {
    std::string_view entry;
    bool operator()(const WordsTest& t) const {
      std::string lower = core::to_lower(entry);
      // A word may match inside a longer one: "ann" occurs in "Hannah".
      auto occurs = [&](const std::string& w) { return lower.find(w) != std::string::npos; };
      if (t.match_all) {
        for (const auto& w : t.words)
          if (!occurs(w)) return false;
        return true;
      }
      for (const auto& w : t.words)
        if (occurs(w)) return true;
      return false;
    }
    bool operator()(const TextTest& t) const { return core::to_lower(entry) == t.text; }
    bool operator()(const DateTest& t) const {
      auto range = date_filter_range(entry);
      if (!range) return false;
      auto [vlow, vhigh] = *range;
      // Equal means that the ranges share a day: an entry of 1849 to 1851 equals 1850.
      if (t.direction == 0) return vlow <= t.high && vhigh >= t.low;
      // The entry must lie wholly past the test's range: 1850 is not after June 1850, because
      // 18500101 is not above 18500630.
      return t.direction > 0 ? vlow > t.high : vhigh < t.low;
    }
    bool operator()(const NumberTest& t) const {
      auto n = read_number(entry);
      if (!n) return false;
      int sign = *n < t.number ? -1 : *n > t.number ? 1 : 0;
      return sign == t.direction;
    }
    bool operator()(const CodeTest& t) const { return equals_code(entry, t.code); }
  };
  return std::visit(Visitor{entry}, test);
}

// Judges the summary of a person's values, not single entries. Two values of which none is present
// make both "blank" and "exists" true.
bool matches_value_test(const ValueSummary& values, std::string_view condition, const std::optional<ValueTest>& test) {
  if (condition == "blank") return values.present == 0;
  if (condition == "notBlank") return values.present != 0;
  if (condition == "exists") return values.values != 0;
  if (condition == "notExists") return values.values == 0;
  // The verdict is already in `values.passed`; the test is here to be asserted, and the cast keeps
  // builds without asserts from warning about it.
  assert(test && "value test");
  (void)test;
  // The negation covers the summary as a whole: "notContains" fails as soon as `passed` is set.
  bool inverted = condition == "notEquals" || condition == "notContains";
  return inverted ? !values.passed : values.passed;
}

}  // namespace qvl::store
