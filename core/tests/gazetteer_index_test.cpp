// The gazetteer's data and index: the seed places as tabled, the reading
// rules of the two texts on small fixture texts, the records and keys the
// build makes of them, and the embedded data read without a skipped row.
#include "qvl/core/gazetteer_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qvl/core/countries.hpp"
#include "qvl/core/gazetteer_data.hpp"
#include "qvl/core/gazetteer_search.hpp"

namespace qvl::core {
namespace {

// Builds the gazetteer index from small texts and from the embedded data, then checks its records,
// keys and matches. Place records stand in three runs: the seeds, the rows of the Natural Earth
// text and the rows of the GeoNames text. natural_earth_count covers the first two runs, so it is
// also the position of the first GeoNames record, and the tests use it and the number of seeds as
// offsets. Divisions and countries are records of their own, in area_records. The helper here
// returns the labels from such an offset on, as views that own no text.
std::vector<std::string_view> labels_of(const std::vector<GazetteerPlace>& records, std::size_t from = 0) {
  std::vector<std::string_view> labels;
  for (std::size_t i = from; i < records.size(); ++i) labels.push_back(records[i].label);
  return labels;
}

// Order counts as well as content, since a seed's position is its record number: the key test
// further down expects the two Springfields at 3 and 4. Coordinates are compared exactly, without
// a tolerance, which works because the same decimal literal gives the same double.
TEST(GazetteerSeeds, AreExactlyAsTabled) {
  struct Row {
    std::string_view label, code, alternates;
    double latitude, longitude;
  };
  const Row expected[] = {
      {"Alençon, Orne, Normandy, France", "FR", "", 48.4312, 0.0911},
      {"Paris, Île-de-France, France", "FR", "", 48.8566, 2.3522},
      {"Paris, Texas, United States", "US", "", 33.6609, -95.5555},
      {"Springfield, Sangamon, Illinois, United States", "US", "", 39.7817, -89.6501},
      {"Springfield, Massachusetts, United States", "US", "", 42.1015, -72.5898},
      {"Atlanta, Georgia, United States", "US", "", 33.749, -84.388},
      {"Dublin, Franklin, Ohio, United States", "US", "", 40.0992, -83.1141},
      {"London, England, United Kingdom", "GB", "", 51.5074, -0.1278},
      {"Edinburgh, Scotland, United Kingdom", "GB", "", 55.9533, -3.1883},
      {"Copenhagen, Denmark", "DK", "København", 55.6761, 12.5683},
      {"Stockholm, Sweden", "SE", "", 59.3293, 18.0686},
      {"Uppsala, Sweden", "SE", "", 59.8586, 17.6389},
      {"Lund, Sweden", "SE", "", 55.7047, 13.191},
      {"Malmö, Sweden", "SE", "", 55.605, 13.0038},
      {"Oslo, Norway", "NO", "", 59.9139, 10.7522},
      {"Berlin, Germany", "DE", "", 52.52, 13.405},
      {"Rome, Italy", "IT", "Roma", 41.9028, 12.4964},
      {"Dublin, Ireland", "IE", "", 53.3498, -6.2603},
      {"Tbilisi, Georgia", "GE", "", 41.7151, 44.8271},
      {"Ottawa, Ontario, Canada", "CA", "", 45.4215, -75.6972},
      {"Sydney, New South Wales, Australia", "AU", "", -33.8688, 151.2093},
  };
  auto seeds = seed_places();
  // Must be fatal, as the loop indexes expected by the number of seeds.
  ASSERT_EQ(seeds.size(), std::size(expected));
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seeds[i].label, expected[i].label);
    EXPECT_EQ(seeds[i].country_code, expected[i].code);
    EXPECT_EQ(seeds[i].alternates, expected[i].alternates);
    EXPECT_EQ(seeds[i].latitude, expected[i].latitude);
    EXPECT_EQ(seeds[i].longitude, expected[i].longitude);
  }
}

// Fields are label, latitude, longitude, country code and alternates, parted by tabs. Four of the
// rows count: Tokyo, whose sixth field is ignored, Three Tabs, which merely lacks alternates,
// Nowhere, and Last, which ends without a line break. Two Tabs has no country code, and Spaced and
// Bad have a latitude that is not a number from its first character to its last, so these are
// dropped without stopping the read.
TEST(GazetteerReading, NaturalEarthRowsFollowTheFieldRules) {
  const std::string text =
      "# comment\r\n"
      "Tokyo, Japan\t35.685\t139.7514\tJP\tTokio|Edo\textra\r\n"
      "\r\n"
      "Three Tabs, Japan\t35\t139\tJP\r\n"
      "Two Tabs, Japan\t35\t139\r\n"
      "Spaced, Japan\t 35.6\t139\tJP\t\r\n"
      "Bad, Japan\t35.6x\t139\tJP\t\r\n"
      "Nowhere, Atlantis\t-1.5\t+2.25\tXX\t\n"
      "Last, Japan\t1\t2\tJP\t";
  GazetteerIndex index = build_gazetteer_index(text, "");
  const auto seeds = seed_places().size();
  ASSERT_EQ(index.natural_earth_count, seeds + 4);
  // With an empty GeoNames text nothing follows the Natural Earth run, so both sizes agree.
  ASSERT_EQ(index.place_records.size(), seeds + 4);
  const GazetteerPlace& tokyo = index.place_records[seeds];
  EXPECT_EQ(tokyo.label, "Tokyo, Japan");
  EXPECT_EQ(tokyo.country_code, "JP");
  EXPECT_EQ(tokyo.alternates, "Tokio|Edo");
  EXPECT_EQ(tokyo.latitude, 35.685);
  EXPECT_EQ(tokyo.longitude, 139.7514);
  EXPECT_EQ(index.place_records[seeds + 1].label, "Three Tabs, Japan");
  EXPECT_EQ(index.place_records[seeds + 1].alternates, "");
  // A code outside the country table is kept as it stands.
  EXPECT_EQ(index.place_records[seeds + 2].country_code, "XX");
  // The text has "+2.25", so a leading plus sign is accepted in a coordinate.
  EXPECT_EQ(index.place_records[seeds + 2].longitude, 2.25);
  EXPECT_EQ(index.place_records[seeds + 3].label, "Last, Japan");
  EXPECT_EQ(index.places_under("tokio").size(), 1u);
}

// Each line starting with "=" gets the next area number, counted from 0; comments and blank lines
// get none. AE is thus 0, DE is 1, the loop makes 2 to 7, XX is 8 and the late US line is 9. A
// locality names its area by number, and the area must already have been read: Beyond asks for 9
// too early and is dropped, while Late asks for 9 after that line and is kept. "+7" reads as 7,
// but "-7", "7a" and an empty number do not count.
TEST(GazetteerReading, GeoNamesAreaNumbersAndCountriesDecideWhichRowsCount) {
  std::string text =
      "=AE\n"
      "# a comment between areas takes no number\n"
      "\n"
      "=DE\tRheinland-Pfalz\n";
  for (int i = 2; i < 8; ++i) text += "=US\tState" + std::to_string(i) + "\tCounty\n";
  text += "=XX\tNowhere\n";  // area 8: no such country
  text +=
      "Dubai\t25.2\t55.3\t0\t\n"
      "Klosterkumbd\t50\t7.5\t1\t\n"
      "Plus\t40\t-90\t+7\t\n"
      "Minus\t40\t-90\t-7\t\n"
      "Letter\t40\t-90\t7a\t\n"
      "Empty\t40\t-90\t\t\n"
      "Beyond\t40\t-90\t9\t\n"
      "Outside\t40\t-90\t8\t\n"
      "Spaced\t 40\t-90\t7\t\n"
      "Short\t40\t-90\n"
      "=US\tLate\n"
      "Late\t40\t-90\t9\tLater\n";
  GazetteerIndex index = build_gazetteer_index("", text);
  // Labels run from the locality outwards, so the division fields appear in reverse: area 7 is
  // "State7, County" in the text and "County, State7" in the label.
  EXPECT_EQ(labels_of(index.place_records, index.natural_earth_count),
            (std::vector<std::string_view>{"Dubai, United Arab Emirates", "Klosterkumbd, Rheinland-Pfalz, Germany",
                                           "Plus, County, State7, United States", "Late, Late, United States"}));
}

// The last field is the one at risk: a carriage return left on it would turn the alternate into
// "Paris City\r".
TEST(GazetteerReading, LfAndCrLfLineEndsReadTheSame) {
  const std::string lf = "=US\tTexas\tLamar\nParis\t33.6\t-95.5\t0\tParis City\n";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  GazetteerIndex a = build_gazetteer_index("", lf);
  GazetteerIndex b = build_gazetteer_index("", crlf);
  ASSERT_EQ(a.place_records.size(), b.place_records.size());
  EXPECT_EQ(a.place_records.back().label, b.place_records.back().label);
  EXPECT_EQ(a.place_records.back().alternates, "Paris City");
  EXPECT_EQ(b.place_records.back().alternates, "Paris City");
}

// A fixture with divisions on both levels, one second-level area without a
// locality, and a locality without divisions.
constexpr std::string_view fixture_geonames =
    "=AE\n"
    "=US\tIllinois\tCook\n"
    "=US\tIllinois\tSangamon\tPrairie State|Ill.\tSangamon Co\n"
    "=US\tTexas\tLamar\n"
    "Springfield\t39.8\t-89.6\t2\tSpringfield City|SPRINGFIELD\n"
    "Paris\t33.6609\t-95.5555\t3\t\n"
    "Dubai\t25.2\t55.3\t0\t\n"
    "Chatham\t39.6761\t-89.7043\t2\t\n";

// The fixture's areas are 0 for AE, 1 for Cook, 2 for Sangamon and 3 for Lamar. Illinois comes
// before Texas because Springfield, the first locality, lies in area 2. The seeds add countries
// but no divisions here: Normandy, for one, gets no record although Alençon is a seed.
TEST(GazetteerIndexBuild, ComposesLabelsAndMakesDivisionAndCountryRecords) {
  GazetteerIndex index = build_gazetteer_index("", fixture_geonames);
  EXPECT_EQ(labels_of(index.place_records, index.natural_earth_count),
            (std::vector<std::string_view>{"Springfield, Sangamon, Illinois, United States",
                                           "Paris, Lamar, Texas, United States", "Dubai, United Arab Emirates",
                                           "Chatham, Sangamon, Illinois, United States"}));

  // First-level divisions in order of their first locality, then
  // second-level areas that have localities (Cook has none), then the
  // countries of the table that have places (Palestine has none).
  std::vector<std::string_view> areas = labels_of(index.area_records);
  // Guards the iterator arithmetic below, where begin() + 4 would be undefined on a shorter list.
  ASSERT_GE(areas.size(), 4u);
  EXPECT_EQ(std::vector<std::string_view>(areas.begin(), areas.begin() + 4),
            (std::vector<std::string_view>{"Illinois, United States", "Texas, United States",
                                           "Sangamon, Illinois, United States", "Lamar, Texas, United States"}));
  std::vector<std::string_view> countries(areas.begin() + 4, areas.end());
  std::vector<std::string_view> expected_countries;
  // Walks the country table so that the expected names come in table order, not in that of the
  // code list. The list holds the twelve countries of the seeds and AE from the fixture; its
  // blanks keep a two-letter code from matching across two neighbours.
  for (const auto& country : country_table()) {
    if (std::string_view("FR US GB DK SE NO DE IT IE GE CA AU AE").find(country.code) != std::string_view::npos) {
      expected_countries.push_back(country.name);
    }
  }
  EXPECT_EQ(countries, expected_countries);
  EXPECT_FALSE(index.country_record("PS"));
  ASSERT_TRUE(index.country_record("AE"));
  EXPECT_EQ(index.area_records[*index.country_record("AE")].label, "United Arab Emirates");
  EXPECT_EQ(index.area_records[*index.country_record("AE")].latitude, 25.2);

  // A division sits at the direction of its localities' summed unit vectors,
  // rounded to four decimals.
  const GazetteerPlace& texas = index.area_records[1];
  // Texas has Paris as its one locality in the fixture, so the sum has a single vector and
  // rounding gives back that town's own coordinates.
  EXPECT_EQ(texas.latitude, 33.6609);
  EXPECT_EQ(texas.longitude, -95.5555);
  const GazetteerPlace& sangamon = index.area_records[2];
  // Springfield at 39.8, -89.6 and Chatham at 39.6761, -89.7043 lie so close that the result is
  // almost their plain average, about 39.738, -89.652. Summed vectors also hold up across the
  // 180th meridian, where averaging longitudes of 179 and -179 would give 0.
  EXPECT_EQ(sangamon.latitude, 39.7381);
  EXPECT_EQ(sangamon.longitude, -89.6522);
  // The fixture does give Sangamon an alternate, "Sangamon Co", but the record does not carry it;
  // other names of divisions are looked up through division_alias_targets.
  EXPECT_EQ(sangamon.alternates, "");
}

// Keys are folded names: København is found as "kobenhavn" and "Ill." as "ill". The fixture's
// Springfield has SPRINGFIELD among its alternates, which folds to the key of its own name and
// must not list the record twice.
TEST(GazetteerIndexBuild, ListsRecordsUnderTheKeysOfTheirNames) {
  GazetteerIndex index = build_gazetteer_index("", fixture_geonames);
  const auto first_geonames = static_cast<std::uint32_t>(index.natural_earth_count);
  // Seeds and GeoNames rows under one key, in record order; a record whose
  // alternate folds to its name's key is listed once.
  EXPECT_EQ(
      std::vector<std::uint32_t>(index.places_under("springfield").begin(), index.places_under("springfield").end()),
      (std::vector<std::uint32_t>{3, 4, first_geonames}));
  EXPECT_EQ(index.places_under("springfield city").size(), 1u);
  EXPECT_EQ(index.places_under("kobenhavn").size(), 1u);
  EXPECT_TRUE(index.places_under("").empty());
  EXPECT_TRUE(index.places_under("nowhere").empty());

  ASSERT_EQ(index.areas_under("sangamon").size(), 1u);
  EXPECT_EQ(index.area_records[index.areas_under("sangamon")[0]].label, "Sangamon, Illinois, United States");
  // Cook has no locality and so no record to list. Countries do have records, but they are reached
  // by code through country_record and not by name here.
  EXPECT_TRUE(index.areas_under("cook").empty());
  EXPECT_TRUE(index.areas_under("united states").empty());

  // Division alternates point to the division's own key, within its country.
  ASSERT_EQ(index.division_alias_targets("US", "prairie state").size(), 1u);
  EXPECT_EQ(index.division_alias_targets("US", "prairie state")[0], "illinois");
  EXPECT_EQ(index.division_alias_targets("US", "ill")[0], "illinois");
  EXPECT_EQ(index.division_alias_targets("US", "sangamon")[0], "sangamon");
  EXPECT_TRUE(index.division_alias_targets("CA", "prairie state").empty());
  // The same lookup without a country, for when none is known.
  EXPECT_EQ(index.division_alias_targets_any("prairie state")[0], "illinois");
}

// First-level divisions are found by the names the data gives them besides
// their own: Bavaria as "Bayern", alone or as the division of a town.
TEST(GazetteerEmbeddedData, DivisionsAreFoundByTheirAlternateNames) {
  EXPECT_EQ(gazetteer_index().division_alias_targets("DE", "bayern").size(), 1u);
  const std::vector<GazetteerPlace> found = gazetteer_search("Bayern");
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front().label, "Bavaria, Germany");
  // A town's division by its other name counts as its own name does.
  const std::pair<std::string_view, std::string_view> same[] = {
      {"Augsburg, Bayern", "Augsburg, Bavaria"},
      {"Hanover, Niedersachsen", "Hanover, Lower Saxony"},
  };
  for (const auto& [alternate, own] : same) {
    const std::vector<GazetteerHit> by_alternate = gazetteer_match(alternate);
    const std::vector<GazetteerHit> by_own = gazetteer_match(own);
    ASSERT_FALSE(by_alternate.empty() || by_own.empty()) << alternate;
    // Compares pointers, so both spellings must lead to the very same record and not just to one
    // with an equal label.
    EXPECT_EQ(by_alternate.front().place, by_own.front().place) << alternate;
    EXPECT_EQ(by_alternate.front().status, by_own.front().status) << alternate;
    EXPECT_EQ(by_alternate.front().score, by_own.front().score) << alternate;
  }
  EXPECT_EQ(gazetteer_match("Hanover, Niedersachsen").front().status, MatchStatus::Exact);
  // The alternates stand on the first row of a division's group; hundreds
  // of divisions have one.
  std::size_t with_alternates = 0;
  std::string_view text = geonames_text();
  for (std::size_t pos = 0; pos < text.size();) {
    // On a last line without a line break, find gives npos and min cuts it to the text's size; pos
    // then moves past the end and the loop stops.
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.starts_with('=')) continue;
    std::size_t tabs = 0, fourth = std::string_view::npos;
    // The field after the third tab holds the first-level division's alternates. A line like "=US,
    // Texas, Lamar" has two tabs, so fourth stays npos and the line is not counted.
    for (std::size_t i = 0; i < line.size(); ++i)
      if (line[i] == '\t' && ++tabs == 3) fourth = i + 1;
    if (fourth != std::string_view::npos && fourth < line.size() && line[fourth] != '\t' && line[fourth] != '\r')
      ++with_alternates;
  }
  EXPECT_GT(with_alternates, 300u);
}

// The embedded texts as the converter wrote them: every row is read, and
// every label names its country (and for four countries its division) as
// the tables write them.
TEST(GazetteerEmbeddedData, EveryRowIsReadAndLabelledFromTheTables) {
  // Counts rows by their line starts alone, independently of the index's own reader, so a row the
  // reader drops shows up as a difference. The line-end check is non-fatal because a fatal one
  // returns without a value, which a lambda returning a count can't do.
  auto data_rows = [](std::string_view text, bool skip_areas) {
    std::size_t rows = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      std::string_view line = text.substr(pos, end - pos);
      pos = end == std::string_view::npos ? text.size() : end + 1;
      EXPECT_TRUE(line.ends_with('\r'));
      if (line.starts_with('#') || (skip_areas && line.starts_with('='))) continue;
      ++rows;
    }
    return rows;
  };
  const GazetteerIndex& index = gazetteer_index();
  // Equal addresses show that the index is shared and not built anew on each call.
  EXPECT_EQ(&index, &gazetteer_index());
  const std::size_t seeds = seed_places().size();
  EXPECT_EQ(index.natural_earth_count - seeds, data_rows(natural_earth_text(), false));
  EXPECT_EQ(index.place_records.size() - index.natural_earth_count, data_rows(geonames_text(), true));
  EXPECT_TRUE(natural_earth_text().starts_with(
      "# Quorvel offline locality index. Generated by tools/gazetteer/convert.mjs.\r\n"));
  EXPECT_TRUE(geonames_text().starts_with(
      "# Quorvel offline locality index, GeoNames part. Generated by tools/gazetteer/convert.mjs.\r\n"));

  // Starts after the seeds, whose labels don't keep to the number of parts checked below: "Paris,
  // Île-de-France, France" has three, though France is not among the four countries with a
  // division.
  for (std::size_t n = seeds; n < index.natural_earth_count; ++n) {
    const GazetteerPlace& place = index.place_records[n];
    SCOPED_TRACE(place.label);
    const CountryEntry* country = nullptr;
    for (const auto& row : country_table()) {
      if (row.code == place.country_code) country = &row;
    }
    ASSERT_NE(country, nullptr);
    std::vector<std::string_view> parts;
    // Splits the label at each comma and blank. For the last part comma is npos, and substr cuts
    // the oversized length to what is left.
    for (std::size_t pos = 0;;) {
      std::size_t comma = place.label.find(", ", pos);
      parts.push_back(place.label.substr(pos, comma - pos));
      if (comma == std::string_view::npos) break;
      pos = comma + 2;
    }
    EXPECT_EQ(parts.back(), country->name);
    bool with_division = std::string_view("US CA AU GB").find(country->code) != std::string_view::npos;
    ASSERT_EQ(parts.size(), with_division ? 3u : 2u);
    if (with_division) {
      auto regions = find_regions(parts[1]);
      ASSERT_FALSE(regions.empty());
      EXPECT_EQ(regions.front()->name, parts[1]);
      EXPECT_EQ(regions.front()->country_code, country->code);
    }
  }
  // The seed still wins where the texts hold the same place.
  auto hits = gazetteer_match("Kobenhavn, Denmark");
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front().place->label, "Copenhagen, Denmark");
}

}  // namespace
}  // namespace qvl::core
