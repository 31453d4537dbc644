// Gazetteer search and scoring on small fixture indexes: the seed places
// alone for scoring and matching, and a few GeoNames rows where the search
// over divisions and the removal of near duplicates need them.
#include "qvl/core/gazetteer_search.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvl/core/countries.hpp"
#include "qvl/core/gazetteer_data.hpp"

namespace qvl::core {
namespace {

// Built on the first call and then shared by the tests, so it must stay const. With both inputs
// empty, the index holds no rows beyond the built-in seeds, which keeps the expected scores free
// of fixture data.
const GazetteerIndex& seeds_only() {
  static const GazetteerIndex index = build_gazetteer_index("", "");
  return index;
}

// The label must match character for character, including accents. A label that is not found
// records a failure without stopping the test, and the first seed is returned only so that the
// reference stays valid; the checks that follow then run against the wrong place.
const GazetteerPlace& seed(std::string_view label) {
  for (const auto& place : seed_places()) {
    if (place.label == label) return place;
  }
  ADD_FAILURE() << "no seed " << label;
  return seed_places().front();
}

struct ScoreCase {
  std::string_view text;
  std::string_view record;
  MatchStatus status;
  std::int64_t score;
};

TEST(GazetteerScoring, JudgesTextsAgainstSeedPlaces) {
  // The score counts the divisions named after the place, not the country: "Springfield, Sangamon,
  // Illinois, USA" scores 2 and "Springfield, USA" scores 0. Leaving out a division of the record
  // makes the match Compatible, as with "Springfield, Illinois", while a missing country still
  // allows Exact, as with "Paris, Texas". A part that names a different known region or country
  // rejects the record, but an unknown word does not: "Berlin, Atlantis" stays Compatible. A first
  // part without letters rejects it even when the country fits.
  const ScoreCase cases[] = {
      {"Paris, Texas", "Paris, Texas, United States", MatchStatus::Exact, 1},
      {"Paris, Texas", "Paris, Île-de-France, France", MatchStatus::Rejected, 0},
      {"Paris, France", "Paris, Île-de-France, France", MatchStatus::Compatible, 0},
      {"Paris", "Paris, Île-de-France, France", MatchStatus::Compatible, 0},
      {"Springfield, Illinois", "Springfield, Sangamon, Illinois, United States", MatchStatus::Compatible, 1},
      {"Springfield, IL", "Springfield, Sangamon, Illinois, United States", MatchStatus::Compatible, 1},
      {"Springfield, Sangamon, Illinois, USA", "Springfield, Sangamon, Illinois, United States", MatchStatus::Exact, 2},
      {"Springfield, Sangamon, Illinois, United States", "Springfield, Sangamon, Illinois, United States",
       MatchStatus::Exact, 2},
      {"Springfield, Sangamon County, Illinois", "Springfield, Sangamon, Illinois, United States", MatchStatus::Exact,
       2},
      {"Springfield, USA", "Springfield, Sangamon, Illinois, United States", MatchStatus::Compatible, 0},
      {"Springfield, Ohio", "Springfield, Sangamon, Illinois, United States", MatchStatus::Rejected, 0},
      {"Springfield, Massachusetts", "Springfield, Sangamon, Illinois, United States", MatchStatus::Rejected, 0},
      {"London, England", "London, England, United Kingdom", MatchStatus::Exact, 1},
      {"London, United Kingdom", "London, England, United Kingdom", MatchStatus::Compatible, 0},
      {"London, UK", "London, England, United Kingdom", MatchStatus::Compatible, 0},
      {"London, Scotland", "London, England, United Kingdom", MatchStatus::Rejected, 0},
      {"Tbilisi, Georgia", "Tbilisi, Georgia", MatchStatus::Exact, 0},
      {"Atlanta, Georgia", "Atlanta, Georgia, United States", MatchStatus::Exact, 1},
      {"Dublin, Ohio", "Dublin, Franklin, Ohio, United States", MatchStatus::Compatible, 1},
      {"Dublin, Ohio", "Dublin, Ireland", MatchStatus::Rejected, 0},
      {"Kobenhavn, Denmark", "Copenhagen, Denmark", MatchStatus::Exact, 0},
      {"Copenhagen, Sweden", "Copenhagen, Denmark", MatchStatus::Rejected, 0},
      {" rome ,  , Italy ", "Rome, Italy", MatchStatus::Exact, 0},
      {"Roma", "Rome, Italy", MatchStatus::Compatible, 0},
      {"Berlin, Atlantis", "Berlin, Germany", MatchStatus::Compatible, 0},
      {"Ottawa", "Sydney, New South Wales, Australia", MatchStatus::Rejected, 0},
      {"..., Italy", "Rome, Italy", MatchStatus::Rejected, 0},
      {"", "Rome, Italy", MatchStatus::Rejected, 0},
  };
  for (const auto& c : cases) {
    // Names the text and the record in a failure message, since one text is judged against several
    // records.
    SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.record));
    CandidateScore judged = score_gazetteer_candidate(seeds_only(), c.text, seed(c.record));
    EXPECT_EQ(judged.status, c.status);
    EXPECT_EQ(judged.score, c.score);
  }
}

TEST(GazetteerScoring, PartsMatchByTokensAliasesAndRegions) {
  // The line starting with "=" declares a division as country code, state, county and a further
  // name. The tests below show that this last field is an alias of the state, valid only within
  // its country.
  GazetteerIndex index = build_gazetteer_index("",
                                               "=US\tIllinois\tSangamon\tPrairie State\n"
                                               "Springfield\t39.8\t-89.6\t0\t\n");
  // The word "County" carries no weight here, so the typed form matches the bare division name.
  EXPECT_TRUE(part_matches(index, "Sangamon County", "Sangamon", "US"));
  EXPECT_TRUE(part_matches(index, "IL", "Illinois", "US"));
  EXPECT_TRUE(part_matches(index, "Ill", "Illinois", "US"));
  EXPECT_TRUE(part_matches(index, "Prairie State", "Illinois", "US"));
  // Aliases and abbreviations are looked up under the given country code. The same two texts that
  // match Illinois in the US must fail for CA, or a region could be accepted in the wrong country.
  EXPECT_FALSE(part_matches(index, "Prairie State", "Illinois", "CA"));
  EXPECT_FALSE(part_matches(index, "IL", "Illinois", "CA"));
  EXPECT_FALSE(part_matches(index, "Indiana", "Illinois", "US"));
  // Dots alone leave no tokens, so this part equals an empty division name.
  EXPECT_TRUE(part_matches(index, "...", "", "US"));
}

// Returns views of the labels reached through each hit's place pointer. The list of hits may be a
// temporary, but the index behind it must outlive the result.
std::vector<std::string_view> hit_labels(const std::vector<GazetteerHit>& hits) {
  std::vector<std::string_view> labels;
  for (const auto& hit : hits) labels.push_back(hit.place->label);
  return labels;
}

TEST(GazetteerMatch, OrdersHitsAndDropsNearDuplicatesOfTheOtherOrigin) {
  // Two Paris rows in Texas: 4.4 km and 111 km from the seed.
  GazetteerIndex index = build_gazetteer_index("",
                                               "=US\tTexas\tLamar\n"
                                               "Paris\t33.7009\t-95.5555\t0\t\n"
                                               "Paris\t34.6609\t-95.5555\t0\t\n");
  auto hits = gazetteer_match(index, "Paris, Texas");
  // Stops the test here on a wrong count, because the lines below index both hits.
  ASSERT_EQ(hits.size(), 2u);
  // The seed is Exact because its label has no county to leave out. The first row lies 4.4 km from
  // it and is dropped as the same town.
  EXPECT_EQ(hits[0].place, &index.place_records[2]);
  EXPECT_EQ(hits[0].status, MatchStatus::Exact);
  EXPECT_EQ(hits[0].score, 1);
  // Fixture rows follow the first natural_earth_count records, so the offset of 1 picks the second
  // row, the one 111 km away. It is only Compatible because the text does not mention Lamar.
  EXPECT_EQ(hits[1].place, &index.place_records[index.natural_earth_count + 1]);
  EXPECT_EQ(hits[1].status, MatchStatus::Compatible);
  EXPECT_EQ(hits[1].score, 1);

  // Alone, every Paris is compatible with score 0: record order, seeds first.
  // Records of the same origin never drop each other.
  GazetteerIndex twins = build_gazetteer_index("Paris, France\t48.8566\t2.3522\tFR\t\n", "");
  // The added record and the seed for the French capital both remain although they describe one
  // city.
  EXPECT_EQ(
      hit_labels(gazetteer_match(twins, "Paris")),
      (std::vector<std::string_view>{"Paris, Île-de-France, France", "Paris, Texas, United States", "Paris, France"}));
  // Exact hits go first: "Paris, France" is exact for the row so labelled.
  EXPECT_EQ(hit_labels(gazetteer_match(twins, "Paris, France")),
            (std::vector<std::string_view>{"Paris, France", "Paris, Île-de-France, France"}));

  // Matching looks up the first part alone: "..., Paris" finds nothing although Paris is a seed.
  // Trying later parts is left to gazetteer_search.
  for (std::string_view nothing : {"", " , , ", "..., Paris", "Atlantis"}) {
    EXPECT_TRUE(gazetteer_match(seeds_only(), nothing).empty()) << nothing;
  }
}

// Divisions are numbered from 0 in the order of their lines, so Atlanta belongs to Fulton in
// Georgia and Springfield to Sangamon in Illinois. The Springfield row repeats a seed, and the
// search must still return that town once.
constexpr std::string_view search_fixture =
    "=US\tGeorgia\tFulton\n"
    "=US\tIllinois\tSangamon\n"
    "Atlanta\t33.749\t-84.388\t0\t\n"
    "Springfield\t39.8\t-89.6\t1\t\n";

// The result may view labels inside the places passed in. A temporary list is therefore fine only
// while the same full expression uses the result, as in the EXPECT_EQ calls below.
std::vector<std::string_view> place_labels(const std::vector<GazetteerPlace>& places) {
  std::vector<std::string_view> labels;
  for (const auto& place : places) labels.push_back(place.label);
  return labels;
}

TEST(GazetteerSearch, FindsDivisionsCountriesAndLaterParts) {
  GazetteerIndex index = build_gazetteer_index("", search_fixture);
  struct Case {
    std::string_view text;
    std::vector<std::string_view> labels;
  };
  // When the first part is unknown, the search moves on to the later ones: "Atlantis, Springfield,
  // IL" is answered as "Springfield, IL" would be. "Georgia" stands for two areas, and the state
  // comes before the country. "Sangamon, Texas" gives nothing, since the county is known but Texas
  // contradicts it and is no division of this fixture.
  const Case cases[] = {
      {"Georgia", {"Georgia, United States", "Georgia"}},
      {"IL", {"Illinois, United States"}},
      {"Sangamon County, Illinois", {"Sangamon, Illinois, United States"}},
      {"Sangamon, Texas", {}},
      {"Atlantis, Sweden", {"Sweden"}},
      {"Atlantis, Fulton", {"Fulton, Georgia, United States"}},
      {"Atlantis, Springfield, IL", {"Springfield, Sangamon, Illinois, United States"}},
      {"Atlantis", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(place_labels(gazetteer_search(index, c.text)), c.labels) << c.text;
  }
  // A division found for the first part is judged with the later parts.
  auto sangamon = gazetteer_search(index, "Sangamon County, Illinois");
  // Guards the access to the first element below.
  ASSERT_EQ(sangamon.size(), 1u);
  EXPECT_EQ(score_gazetteer_candidate(index, "Sangamon, Illinois", sangamon[0]).status, MatchStatus::Exact);
}

// Keeps the order of the input, which the tests compare as the ranking. The pointers are read
// without a check, so none may be null.
std::vector<std::string_view> names_of(const std::vector<const CountryEntry*>& countries) {
  std::vector<std::string_view> names;
  for (const CountryEntry* country : countries) names.push_back(country->name);
  return names;
}

TEST(GazetteerCountries, SuggestsCountriesFromTypedLetters) {
  // Germany begins with the typed letters and comes before the names that only contain them; those
  // three follow in alphabetical order.
  EXPECT_EQ(names_of(suggest_countries("ger", 5)),
            (std::vector<std::string_view>{"Germany", "Algeria", "Niger", "Nigeria"}));
  EXPECT_EQ(names_of(suggest_countries("us", 5)),
            (std::vector<std::string_view>{"Russia", "United States", "Australia", "Austria", "Belarus"}));
  // The letters may also begin a later word of the name.
  EXPECT_EQ(names_of(suggest_countries("kingdom", 5)), (std::vector<std::string_view>{"United Kingdom"}));
  // The limit cuts the ranked list, so the best two of the four names above remain.
  EXPECT_EQ(names_of(suggest_countries("ger", 2)), (std::vector<std::string_view>{"Germany", "Algeria"}));
  // Text that leaves nothing to compare suggests no country, rather than matching every name.
  EXPECT_TRUE(suggest_countries("", 5).empty());
  EXPECT_TRUE(suggest_countries(" .-, ", 5).empty());
}

TEST(GazetteerCountries, WholeAndTrailingCountryOfAPlaceText) {
  struct Case {
    std::string_view text;
    std::string_view whole;     // empty: none
    std::string_view trailing;  // empty: none
  };
  // "Georgia" gives no country in either column because it may also mean the state, and a town in
  // front does not settle it. "England" counts as the United Kingdom at the end of a text but not
  // as a whole text. Empty parts at the end are skipped, so "Uppsala, Sweden,   " still ends in
  // Sweden.
  const Case cases[] = {
      {"Georgia", "", ""},
      {"England", "", "United Kingdom"},
      {"Sweden", "Sweden", "Sweden"},
      {"Malmö, Sweden", "", "Sweden"},
      {"Atlanta, Georgia", "", ""},
      {"Tbilisi, Georgia", "", ""},
      {"London, England", "", "United Kingdom"},
      {"Uppsala, Sweden,   ", "", "Sweden"},
      {" , ", "", ""},
      {"Atlantis", "", ""},
  };
  // Turns a null result into an empty name, so that the empty fields of the table stand for no
  // country.
  auto name = [](const CountryEntry* country) { return country ? country->name : std::string_view{}; };
  for (const auto& c : cases) {
    EXPECT_EQ(name(whole_text_country(c.text)), c.whole) << c.text;
    EXPECT_EQ(name(trailing_country(c.text)), c.trailing) << c.text;
  }
}

// Towns in the United States carry the names of countries and of English
// counties; the name alone must still be read as the area it stands for.
// A locality row's fourth field is the number of its division row.
constexpr std::string_view area_fixture =
    "=GB\tEngland\tSuffolk\n"
    "Ipswich\t52.0592\t1.1555\t0\t\n"
    "=RU\tMoscow\t\n"
    "Moskva\t55.7522\t37.6156\t1\t\n"
    "=GE\tTbilisi\t\n"
    "Tbilisi\t41.6941\t44.8337\t2\t\n"
    "=US\tArkansas\tLonoke\n"
    "England\t34.5443\t-91.969\t3\t\n"
    "=US\tOhio\tPreble\n"
    "Russia\t40.2345\t-84.4094\t4\t\n"
    "=US\tVirginia\tSuffolk\n"
    "Suffolk\t36.7284\t-76.585\t5\t\n"
    "=US\tNew York\tSuffolk\n"
    "Bohemia\t40.7693\t-73.1151\t6\t\n"
    "=US\tGeorgia\tFulton\n"
    "Atlanta\t33.749\t-84.388\t7\t\n";

TEST(GazetteerAreas, ANameAloneIsTheCountryOrDivisionItStandsFor) {
  GazetteerIndex index = build_gazetteer_index("", area_fixture);
  struct Case {
    std::string_view text;
    std::string_view area;  // empty: none
    bool names_area;
  };
  // names_area can be true while whole_text_area gives none: the name stands for some area, but
  // not for one that can be chosen. "Russia" gives the country despite the Ohio town of that name.
  // "Moscow" can only be the division, as the locality row is called Moskva. Bohemia and Atlanta
  // exist here as towns alone, and "England, Arkansas" has a second part, so it is not a bare
  // name.
  const Case cases[] = {
      {"England", "England, United Kingdom", true},  // the division, not the country it also means
      {" england ", "England, United Kingdom", true},
      {"Russia", "Russia", true},
      {"Moscow", "Moscow, Russia", true},
      {"Georgia", "", true},  // a state and a country
      {"Suffolk", "", true},  // a county only
      {"Bohemia", "", false},
      {"Atlanta", "", false},
      {"England, Arkansas", "", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    const GazetteerPlace* area = whole_text_area(index, c.text);
    // A null area is compared as an empty label, the table's mark for none.
    EXPECT_EQ(area ? area->label : std::string_view{}, c.area) << c.text;
    EXPECT_EQ(names_area(index, c.text), c.names_area) << c.text;
  }
  // The country code confirms that the record is the country and not the town in Ohio.
  EXPECT_EQ(whole_text_area(index, "Russia")->country_code, "RU");
}

}  // namespace
}  // namespace qvl::core
