// Sex letters and record-kind texts: the loose reader of stored letters and
// the strict reader of kind texts.
#include "qvl/core/record_codes.hpp"

#include <gtest/gtest.h>

#include "qvl/json/writer.hpp"

namespace qvl::core {
namespace {

// After trimming, which includes Unicode blanks, and upper-casing, only a lone M or F gives Male
// or Female. Nothing, "?" and U mean Unknown, and whatever else is there reads as Other, even the
// word "Male".
TEST(ParseSexLetter, ReadsTrimmedUpperCasedSingleLetters) {
  const struct {
    std::string_view text;
    Sex expected;
  } cases[] = {
      {"", Sex::Unknown},    {"   ", Sex::Unknown}, {"?", Sex::Unknown},
      {" ? ", Sex::Unknown}, {"u", Sex::Unknown},   {"U", Sex::Unknown},
      {"m", Sex::Male},      {"\tM\n", Sex::Male},  {"f", Sex::Female},
      {" f ", Sex::Female},  {"O", Sex::Other},     {"o", Sex::Other},
      {"MF", Sex::Other},    {"X", Sex::Other},     {"Male", Sex::Other},
      {"ß", Sex::Other},     {"é", Sex::Other},     {"\u00A0F\u3000", Sex::Female},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_sex_letter(c.text), c.expected) << '"' << c.text << '"';
}

// Guards the pair of functions together: a letter changed in the writer alone would load stored
// records with another sex.
TEST(ParseSexLetter, EveryWrittenLetterReadsBack) {
  for (Sex sex : {Sex::Unknown, Sex::Male, Sex::Female, Sex::Other}) {
    EXPECT_EQ(parse_sex_letter(sex_letter(sex)), sex);
  }
}

// JSON carries the word for a sex, not its stored letter, while a record kind is written as the
// same text its parser reads.
TEST(RecordCodesJson, WritesWordsAndTexts) {
  json::Writer writer;
  writer.begin_array();
  for (Sex sex : {Sex::Unknown, Sex::Male, Sex::Female, Sex::Other}) writer.value(sex);
  writer.value(TargetKind::MasterSource);
  writer.value(TargetKind::MediaItem);
  writer.end_array();
  EXPECT_EQ(writer.text(), R"(["Unknown","Male","Female","Other","master_source","media_item"])");
}

TEST(ParseTargetKind, MatchesExactTextsOnly) {
  // The order is that of the enumerators, because the index serves as the code below: "media_item"
  // must be 6. Reordering the enum breaks this table.
  const std::string_view texts[] = {"person",   "relationship", "fact",       "master_source",
                                    "citation", "repository",   "media_item", "place"};
  for (std::size_t code = 0; code < std::size(texts); ++code) {
    EXPECT_EQ(static_cast<std::size_t>(parse_target_kind(texts[code])), code) << texts[code];
    EXPECT_EQ(target_kind_text(static_cast<TargetKind>(code)), texts[code]);
  }
  // Unlike sex letters, kind texts are neither trimmed nor case-folded.
  for (std::string_view other : {"Media_item", "media item", "", "Person", " place", "place "}) {
    EXPECT_EQ(parse_target_kind(other), TargetKind::NoKind) << '"' << other << '"';
  }
  // The value for no match lies far outside the codes 0 to 7, so it cannot be taken for a kind.
  EXPECT_EQ(static_cast<int>(TargetKind::NoKind), 255);
}

}  // namespace
}  // namespace qvl::core
