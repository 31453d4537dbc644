// The living test: cut-off keys from today's date text, the class of one
// person by its evidence, and the whole-tree test with its one-hop rule for
// relatives, on a fixed "today".
#include "qvl/store/people/living_test.hpp"

#include <gtest/gtest.h>

#include "people/person_tree_fixture.hpp"
#include "db/tree_document_fixture.hpp"

namespace qvl::store {
namespace {

using test_support::exec;
using test_support::ok;

// A key is the year less the given years, padded, followed by month and day: 2026 - 120 = 1906
// with 12-14 gives 0000019061214. A missing or one-digit month or day becomes 01. A year that
// cannot be read counts as 2000, so "20x6" and the empty text give 1880. A leading plus sign is
// read as part of the number, so "+026" is year 26.
TEST(LivingCutoff, ReadsTodayAndFallsBackForShortOrOddTexts) {
  struct Case {
    std::string today;
    std::int64_t years;
    std::string key;
  } cases[] = {
      {"2026-12-14", 120, "0000019061214"}, {"2026-12-14", 100, "0000019261214"}, {"2026-12", 120, "0000019061201"},
      {"2026-1", 120, "0000019060101"},     {"20x6-12-14", 120, "0000018801214"}, {"+026-12-14", 0, "0000000261214"},
      {"", 120, "0000018800101"},
  };
  for (const Case& c : cases) EXPECT_EQ(living_cutoff(c.today, c.years), c.key) << c.today;
}

TEST(ClassifyLiving, DeathAlwaysWinsAndOldKeysOutrankABurial) {
  // Births are measured against 14 December 1906 and marriages against 14 December 1926.
  const LivingCutoffs cutoffs{living_cutoff("2026-12-14", 120), living_cutoff("2026-12-14", 100)};
  const std::string born_1950 = "0000019500101", born_1890 = "0000018900101", wed_1900 = "0000019000101";
  struct Case {
    std::string name;
    // The values are the lower and upper birth keys, the lower and upper marriage keys, then died
    // and buried. A birth exactly on the cut-off day is already too old to count as living. The
    // key before the common era starts with 1 and would sort after every modern key as plain text,
    // yet it must count as old. The 1900 marriage outweighs the 1950 birth.
    PersonEvidence evidence;
    LivingClass expected;
  } cases[] = {
      {"born 1950", {born_1950, born_1950, {}, {}, false, false}, LivingClass::Living},
      {"born 1950, died", {born_1950, born_1950, {}, {}, true, false}, LivingClass::NotLiving},
      {"born 1950, buried", {born_1950, born_1950, {}, {}, false, true}, LivingClass::NotLiving},
      {"born 1890, buried", {born_1890, born_1890, {}, {}, false, true}, LivingClass::Undetermined},
      {"born on the cut-off day", {cutoffs.birth, {}, {}, {}, false, false}, LivingClass::Undetermined},
      {"born before the common era", {"1000000500101", {}, {}, {}, false, false}, LivingClass::Undetermined},
      {"married 1900", {born_1950, born_1950, wed_1900, wed_1900, false, false}, LivingClass::Undetermined},
      {"only an upper birth key", {{}, born_1950, {}, {}, false, false}, LivingClass::Living},
      {"no birth date", {{}, {}, {}, {}, false, false}, LivingClass::Undetermined},
      {"no birth date, buried", {{}, {}, {}, {}, false, true}, LivingClass::NotLiving},
  };
  for (const Case& c : cases) {
    EvidenceMap map{{7, c.evidence}};
    EXPECT_EQ(classify_living(map, cutoffs, 7), c.expected) << c.name;
    // A person without an entry in the map is treated like one with empty evidence.
    EXPECT_EQ(classify_living(map, cutoffs, 8), LivingClass::Undetermined) << c.name << " (no entry)";
  }
  EXPECT_EQ(classify_living({}, cutoffs, 7), LivingClass::Undetermined);
  EvidenceMap family{{1, {born_1950, born_1950, {}, {}, false, false}}, {2, {}}};
  // An empty slot is skipped, and person 2 has no evidence, so the result rests on person 1 alone.
  // The second list replaces that person with 3, who has no entry.
  const std::optional<std::int64_t> with_living[] = {std::nullopt, 2, 1};
  const std::optional<std::int64_t> without[] = {std::nullopt, 2, 3};
  EXPECT_TRUE(any_relative_living(family, cutoffs, with_living));
  EXPECT_FALSE(any_relative_living(family, cutoffs, without));
}

class ComputeLivingTest : public test_support::PersonTree {};

TEST_F(ComputeLivingTest, UndeterminedPersonsLiveOnlyThroughALivingSpouseOrParent) {
  std::int64_t ann = person("Ann");  // born 1950
  std::int64_t ben = person("Ben");  // born 1950, buried
  std::int64_t cy = person("Cy");    // born 1890, buried; first spouse Ann
  std::int64_t dot = person("Dot");  // an occupation only
  std::int64_t eve = person("Eve");  // no facts; child of Ann and Cy
  std::int64_t fay = person("Fay");  // born 1950; preferred death without date or place
  std::int64_t gus = person("Gus");  // born 1950; first couple married 1900
  std::int64_t hal = person("Hal");
  std::int64_t ida = person("Ida");
  // Gus and Ben would count as living by birth alone; the marriage and the burial below are what
  // change their results.
  for (std::int64_t born : {ann, ben, fay, gus}) fact(born, "BIRT", "1950");
  fact(ben, "BURI", std::nullopt, false);
  fact(cy, "BIRT", "1890");
  fact(cy, "BURI", std::nullopt, false);
  fact(dot, "OCCU", std::nullopt);
  // The preferred death carries neither date nor place and so is no evidence. It is still the one
  // that is read, so the dated death of 1990, which is not preferred, does not count either.
  fact(fay, "DEAT", std::nullopt, true, std::nullopt);
  fact(fay, "DEAT", "1990", false);
  family(ann, cy, {eve});
  std::int64_t first = family(gus, hal);
  std::int64_t later = family(gus, ida);
  // The marriage of the first couple decides. Its 1900 date is before the 1926 cut-off and leaves
  // Gus undetermined; taking the 2000 marriage would make him living, and Hal and Ida with him.
  exec(doc(),
       "INSERT INTO fact (target_kind, target_id, tag, date_text, date_sort1, date_sort2) VALUES "
       "('relationship', " +
           std::to_string(first) +
           ", 'MARR', '1900', '0000019000101', '0000019001231'), "
           "('relationship', " +
           std::to_string(later) + ", 'MARR', '2000', '0000020000101', '0000020001231')");
  auto living = ok(compute_living(doc(), "2026-12-14"));
  // Ann and Fay are living by their own birth dates. Cy and Eve are undetermined by themselves and
  // are added through Ann, as spouse and as parent. Ben is ruled out by his burial, and Dot has no
  // relative to be added through.
  EXPECT_EQ(living, (std::unordered_set<std::int64_t>{ann, cy, eve, fay}));
}

TEST(LivingDisplayName, TakesTheSurnameOfThePreferredElseTheFirstName) {
  auto named = [](std::string given, std::string surname, bool preferred) {
    core::PersonName name = core::new_person_name(given, surname);
    name.preferred = preferred;
    return name;
  };
  // The surname comes from one chosen name only. An empty surname there gives none, as does a
  // person without names.
  struct Case {
    std::vector<core::PersonName> names;
    std::optional<std::string> surname;
  } cases[] = {
      {{named("Ann", "Berg", false), named("Anna", "Lund", true)}, "Lund"},
      {{named("Ann", "Berg", false), named("Anna", "Lund", false)}, "Berg"},
      {{named("Ann", "", true)}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    core::PersonName shown = living_display_name(c.names);
    EXPECT_EQ(shown.given, "Living");
    EXPECT_EQ(shown.surname, c.surname);
    // The shown name is preferred and primary even when the name that gave the surname was not
    // preferred, or when there was none.
    EXPECT_TRUE(shown.preferred);
    EXPECT_EQ(shown.kind, core::NameKind::Primary);
  }
}

}  // namespace
}  // namespace qvl::store
