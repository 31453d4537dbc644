// The Add Person form checks: which input is refused with which message and
// in which order, and what the accepted request holds.
#include <gtest/gtest.h>

#include "qvl/core/date_entry.hpp"
#include "qvl/store/people/new_person_input.hpp"

namespace qvl::store {
namespace {

// Runs build_new_person on plain form fields, with no tree document behind them. Most cases start
// from the fields named() fills, which pass as they are, and change only what the case is about,
// so a refusal comes from that change. Refused cases compare the start of the error text, and
// accepted ones read the person, dates, places and note of the result.
NewPersonFields named(std::string given, std::string surname) {
  NewPersonFields fields;
  fields.given = std::move(given);
  fields.surname = std::move(surname);
  fields.sex = "U";
  return fields;
}

TEST(NewPersonInput, RefusalsComeInCheckOrder) {
  struct Case {
    const char* what;
    NewPersonFields fields;
    std::string message_start;
  };
  // Each call changes a fresh copy of Mira Vale, so no case inherits another's bad field.
  auto with = [](auto change) {
    NewPersonFields fields = named("Mira", "Vale");
    change(fields);
    return fields;
  };
  const std::vector<Case> cases = {
      {"blank names", named(" \u00a0", "\t"), "Enter at least a given name or a surname"},
      {"sex not offered", with([](NewPersonFields& f) { f.sex = "X"; }), "Sex must be one of: U, M, F, O."},
      {"sex spelt out", with([](NewPersonFields& f) { f.sex = "Male"; }), "Sex must be one of: U, M, F, O."},
      {"no sex", with([](NewPersonFields& f) { f.sex = ""; }), "Sex must be one of: U, M, F, O."},
      {"bad birth date before bad place", with([](NewPersonFields& f) {
         // Both fields are bad here; the date message shows that the date is checked before the
         // place.
         f.birth_date = "31 FOO 1870";
         f.birth_place = "";
       }),
       "\"31 FOO 1870\" is not a recognized date."},
      {"bad death date", with([](NewPersonFields& f) { f.death_date = "not a date at all"; }),
       "\"not a date at all\" is not a recognized date."},
      {"empty birth place", with([](NewPersonFields& f) { f.birth_place = "  "; }), "Enter a place. "},
      {"place without letters", with([](NewPersonFields& f) { f.death_place = "1234"; }), "\"1234\" is not a place"},
      {"death before birth", with([](NewPersonFields& f) {
         // Bare years are enough to compare: all of 1850 lies before 1900.
         f.birth_date = "1900";
         f.death_date = "1850";
       }),
       "death date (1850) cannot be earlier than the birth date (1900)"},
  };
  for (const Case& c : cases) {
    auto built = build_new_person(c.fields);
    // Must stop the test here, since error() may only be read when there is no value.
    ASSERT_FALSE(built.has_value()) << c.what;
    EXPECT_TRUE(built.error().starts_with(c.message_start)) << c.what << ": " << built.error();
  }
}

TEST(NewPersonInput, AcceptedRequestIsNormalized) {
  NewPersonFields fields = named("  Mira ", "");
  fields.sex = " f ";
  fields.birth_date = "1 jan 1870";
  fields.birth_place = " Springfield ,  Ohio   County ";
  // A blank date counts as not given, whereas a blank place is refused.
  fields.death_date = "   ";
  fields.note = "  kept as typed ";
  auto built = build_new_person(fields);
  ASSERT_TRUE(built.has_value()) << built.error();
  ASSERT_EQ(built->person.names.size(), 1u);
  EXPECT_EQ(built->person.names[0].given, "Mira");
  EXPECT_FALSE(built->person.names[0].surname.has_value());
  EXPECT_TRUE(built->person.names[0].preferred);
  EXPECT_EQ(built->person.sex, core::Sex::Female);
  EXPECT_FALSE(built->person.is_private);
  // Compared with the normalized upper-case spelling, so letter case in the month must not matter.
  EXPECT_EQ(built->birth_date, core::normalize_date_input("1 JAN 1870").value());
  EXPECT_EQ(built->birth_place, "Springfield, Ohio County");
  EXPECT_FALSE(built->death_date.has_value());
  EXPECT_FALSE(built->death_place.has_value());
  EXPECT_EQ(built->note, "  kept as typed ");
}

TEST(NewPersonInput, OverlappingDatesAndAbsentPlacesPass) {
  NewPersonFields fields = named("", "Vale");
  // "ABT 1870" may reach before or after 1870, so the death is not certainly earlier and passes.
  fields.birth_date = "ABT 1870";
  fields.death_date = "1870";
  auto built = build_new_person(fields);
  ASSERT_TRUE(built.has_value()) << built.error();
  EXPECT_EQ(built->person.sex, core::Sex::Unknown);
  // The outer value() is the success; the optional inside it stays empty.
  EXPECT_EQ(parse_optional_place(std::nullopt).value(), std::nullopt);
}

}  // namespace
}  // namespace qvl::store
