// parse_date tries parse_plain_date before the full grammar, so the two
// must agree on every text the shortcut reads and the shortcut must pass
// over every text it cannot read. The inputs are generated: plain dates over
// whole ranges of days, month spellings and years, and the same pieces in
// the forms around them (qualifiers, ranges, periods, odd spacing, double
// years, eras, calendars, separators, out-of-range numbers).
#include "qvl/core/date.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qvl::core;

// Gives 24 names in three letter cases each plus 11 near misses, 83 spellings in all. May is
// listed once because its short and long forms are the same.
std::vector<std::string> month_spellings() {
  std::vector<std::string> out;
  const std::vector<std::string> names = {"jan",     "feb",       "mar",     "apr",      "may",      "jun",
                                          "jul",     "aug",       "sep",     "oct",      "nov",      "dec",
                                          "january", "february",  "march",   "april",    "june",     "july",
                                          "august",  "september", "october", "november", "december", "sept"};
  for (const std::string& name : names) {
    std::string upper = name;
    // This shift is right only for ASCII lowercase letters, so new names must be entered in
    // lowercase.
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    std::string title = name;
    title[0] = upper[0];
    out.insert(out.end(), {name, upper, title});
  }
  // Words near month names that are none.
  out.insert(out.end(), {"ja", "marc", "septe", "mayy", "jux", "abt", "bef", "to", "and", "int", "c"});
  return out;
}

std::vector<std::string> day_spellings() {
  std::vector<std::string> out;
  // Runs past 31 so that days the plain form has to refuse are covered as well.
  for (int day = 0; day <= 40; ++day) out.push_back(std::to_string(day));
  // Leading zeros, signs, and 255 and 256 on either side of the largest 8-bit value.
  out.insert(out.end(), {"00", "01", "09", "031", "001", "-1", "+5", "99", "255", "256"});
  return out;
}

std::vector<std::string> year_spellings() {
  std::vector<std::string> out;
  for (int year = 1695; year <= 1705; ++year) out.push_back(std::to_string(year));
  // Steps of 97 give 22 years from 0 to 2037, with one to four digits.
  for (int year = 0; year <= 2100; year += 97) out.push_back(std::to_string(year));
  // These sit where the number of digits changes and at 2147483647, the largest signed 32-bit
  // number, with the next one up beside it. Zero-padded, double and signed years follow the same
  // path through the generator.
  out.insert(out.end(),
             {"1",    "12",   "31",  "32",    "99",         "100",        "999",     "1000",      "9999",  "10000",
              "0000", "0100", "099", "00001", "2147483647", "2147483648", "1750/51", "1750/1751", "-1701", "+1701"});
  return out;
}

// Every combination of the pieces in the plain forms, and the same pieces
// in the forms around them.
std::vector<std::string> generated_inputs() {
  // The full product makes up the bulk of the list: 53 years, each alone, after 83 months, and
  // after 83 months with 51 days, come to 53 * (1 + 83 * 52) = 228801 texts. One more year
  // spelling therefore adds 4317 texts.
  std::vector<std::string> out;
  const auto months = month_spellings();
  const auto days = day_spellings();
  const auto years = year_spellings();
  for (const std::string& y : years) {
    out.push_back(y);
    for (const std::string& m : months) {
      out.push_back(m + " " + y);
      for (const std::string& d : days) out.push_back(d + " " + m + " " + y);
    }
  }
  // The wrappers are applied to these seven samples only, which adds 7 * 40 texts instead of
  // multiplying the full product.
  const std::vector<std::string> samples = {"1 MAR 1701", "MAR 1701",    "1701",       "31 feb 1850",
                                            "0 Dec 99",   "29 FEB 1900", "12 may 2020"};
  // Each {} marks a place for the sample, and a wrapper may hold more than one: {}{} turns 1701
  // into 17011701.
  const std::vector<std::string> wrappers = {
      "ABT {}",
      "abt {}",
      "about {}",
      "EST {}",
      "CAL {}",
      "BEF {}",
      "bef. {}",
      "AFT {}",
      "after {}",
      "INT {} (guess)",
      "BET {} AND 1800",
      "between {} and 1800",
      "FROM {} TO 1800",
      "FROM {}",
      "TO {}",
      "{}-1800",
      "{} - 1800",
      "{}\u20131800",
      "({})",
      "{} BC",
      "{} B.C.",
      "{} AD",
      "{} bce",
      "@#DJULIAN@ {}",
      "@#DHEBREW@ {}",
      "  {}  ",
      "\t{}",
      "{}\n",
      "{}\u00a0",
      "\u2003{}",
      "{}.",
      "{},",
      "{}?",
      "{} x",
      "x {}",
      "{}/51",
      "{} 1",
      "1 {}",
      "{}{}",
      "{}0",
  };
  for (const std::string& sample : samples) {
    for (const std::string& wrapper : wrappers) {
      std::string text;
      for (std::size_t i = 0; i < wrapper.size(); ++i) {
        if (wrapper.compare(i, 2, "{}") == 0) {
          text += sample;
          // Skips the closing brace, as the loop's own step moves past the opening one only.
          ++i;
        } else {
          text += wrapper[i];
        }
      }
      out.push_back(text);
    }
  }
  // Spacing and separators inside the plain forms.
  for (const std::string& d : {std::string("1"), std::string("31")}) {
    // The same separator is used throughout a text. With a hyphen and day 1 the four forms are
    // 1-MAR-1701, MAR-1701, 1-1701 and 1-3-1701.
    for (const char* separator : {" ", "  ", "   ", "\t", ".", "-", "/", ",", ", ", " .", "\u00a0"}) {
      const std::string sep = separator;
      out.push_back(d + sep + "MAR" + sep + "1701");
      out.push_back("MAR" + sep + "1701");
      out.push_back(d + sep + "1701");
      out.push_back(d + sep + "3" + sep + "1701");
    }
  }
  // Texts with pieces missing, repeated, run together or in another order, along with ISO and
  // numeric dates. A few repeat texts made above, which costs no more than a second check.
  out.insert(out.end(), {"",
                         " ",
                         "  ",
                         "\t",
                         "MAR",
                         "1",
                         "31",
                         "1 MAR",
                         "MAR MAR 1701",
                         "1 2 1701",
                         "1 MAR 1701 1702",
                         "1 MAR 1701 MAR",
                         "1MAR1701",
                         "1 MAR1701",
                         "MAR1701",
                         "1701 MAR 1",
                         "1701 MAR",
                         "1701-03-01",
                         "1701-3",
                         "01.03.1701",
                         "1/3/1701",
                         "@#DGREGORIAN@ 1 MAR 1701",
                         "1 M\u00c4R 1701",
                         "1 MAR 1701 CE",
                         "1 MAR 1701 ad"});
  return out;
}

TEST(PlainDate, AgreesWithTheGrammarOnEveryGeneratedText) {
  std::size_t plain = 0;
  const std::vector<std::string> inputs = generated_inputs();
  // Stops at once if the generators shrink, since the loop below would pass on an empty list
  // without proving anything.
  ASSERT_GT(inputs.size(), 100000u);
  for (const std::string& text : inputs) {
    // The full grammar is the reference here. parse_date must equal it for each text, whether or
    // not the shortcut can read that text.
    const DateValue grammar = parse_date_by_grammar(text);
    EXPECT_EQ(parse_date(text), grammar) << '"' << text << '"';
    // An empty result is no failure at this point, because the shortcut may leave a text to the
    // grammar. The count after the loop catches a shortcut that leaves too much.
    if (auto shortcut = parse_plain_date(text)) {
      ++plain;
      EXPECT_EQ(*shortcut, grammar) << '"' << text << '"';
      EXPECT_EQ(date_sort_bounds(*shortcut), date_sort_bounds(grammar)) << '"' << text << '"';
    }
  }
  // The shortcut really reads most of the plain combinations.
  EXPECT_GT(plain, inputs.size() / 3);
}

TEST(PlainDate, ReadsThePlainFormsAndNothingElse) {
  struct Case {
    std::string text;
    bool plain;
  };
  // A day up to 31 is read whatever the month, so 31 FEB passes and 32 MAR does not. Day 0 and the
  // year 999 after a month are read, and extra spaces are skipped, but a tab, a dot or a
  // three-digit day leaves the text to the grammar. A bare 12 or 17010 is not taken as a year
  // either.
  const std::vector<Case> cases = {
      {"1 MAR 1701", true},   {"MAR 1701", true},       {"1701", true},      {" 1 mar 1701 ", true},
      {"31 FEB 1850", true},  {"1  MAR  1701", true},   {"0 JAN 999", true}, {"september 2020", true},
      {"32 MAR 1701", false}, {"001 MAR 1701", false},  {"12", false},       {"17010", false},
      {"ABT 1701", false},    {"1 MAR 1701 BC", false}, {"1701/02", false},  {"1.MAR.1701", false},
      {"1\tMAR 1701", false}, {"1701-1702", false},     {"", false},         {"MAR", false},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_plain_date(c.text).has_value(), c.plain) << '"' << c.text << '"';
}

}  // namespace
