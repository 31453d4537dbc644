// The country and region tables row by row, and the lookups by folded name.
#include "qvl/core/countries.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qvl::core {
namespace {

// The views point at string literals, which live as long as the program. The alternates are
// compared as a whole list, so their order and exact spelling count, accents included.
struct ExpectedCountry {
  std::string_view code, name;
  std::vector<std::string_view> alternates;
};

// country_code ties a region to a country row by its two-letter code. An empty abbreviations list
// means that the region is known by its full name only.
struct ExpectedRegion {
  std::string_view name, country_code;
  std::vector<std::string_view> abbreviations;
};

// Rows stand in order of name and are compared by position, so a country added to the real table
// needs its row at the same place here. The order also matters to lookups: "Palestine" is an
// alternate in Israel's row and the name of a later row, and FindCountry expects the earlier one
// to win.
const ExpectedCountry expected_countries[] = {
    {"AF", "Afghanistan", {}},
    {"AL", "Albania", {}},
    {"DZ", "Algeria", {}},
    {"AD", "Andorra", {}},
    {"AO", "Angola", {}},
    {"AG", "Antigua and Barbuda", {}},
    {"AR", "Argentina", {}},
    {"AM", "Armenia", {}},
    {"AU", "Australia", {}},
    {"AT", "Austria", {"Osterreich", "Österreich"}},
    {"AZ", "Azerbaijan", {}},
    {"BS", "Bahamas", {"The Bahamas"}},
    {"BH", "Bahrain", {}},
    {"BD", "Bangladesh", {}},
    {"BB", "Barbados", {}},
    {"BY", "Belarus", {}},
    {"BE", "Belgium", {"Belgique", "België"}},
    {"BZ", "Belize", {}},
    {"BJ", "Benin", {"Dahomey"}},
    {"BT", "Bhutan", {}},
    {"BO", "Bolivia", {}},
    {"BA", "Bosnia and Herzegovina", {"Bosnia", "Bosnia-Herzegovina"}},
    {"BW", "Botswana", {"Bechuanaland"}},
    {"BR", "Brazil", {"Brasil"}},
    {"BN", "Brunei", {"Brunei Darussalam"}},
    {"BG", "Bulgaria", {}},
    {"BF", "Burkina Faso", {"Upper Volta", "Burkina"}},
    {"BI", "Burundi", {"Urundi"}},
    {"CV", "Cabo Verde", {"Cape Verde"}},
    {"KH", "Cambodia", {"Kampuchea"}},
    {"CM", "Cameroon", {"Cameroun"}},
    {"CA", "Canada", {}},
    {"CF", "Central African Republic", {}},
    {"TD", "Chad", {}},
    {"CL", "Chile", {}},
    {"CN", "China", {"People's Republic of China", "Zhongguo"}},
    {"CO", "Colombia", {"Columbia"}},
    {"KM", "Comoros", {}},
    {"CD", "Congo (Democratic Republic)", {"Zaire", "DR Congo", "Congo-Kinshasa"}},
    {"CG", "Congo (Republic)", {"Congo-Brazzaville", "Congo"}},
    {"CR", "Costa Rica", {}},
    {"HR", "Croatia", {"Hrvatska"}},
    {"CU", "Cuba", {}},
    {"CY", "Cyprus", {}},
    {"CZ", "Czechia", {"Czech Republic", "Cesko", "Česko"}},
    {"DK", "Denmark", {"Danmark"}},
    {"DJ", "Djibouti", {"French Somaliland"}},
    {"DM", "Dominica", {}},
    {"DO", "Dominican Republic", {}},
    {"EC", "Ecuador", {}},
    {"EG", "Egypt", {"Misr"}},
    {"SV", "El Salvador", {}},
    {"GQ", "Equatorial Guinea", {"Spanish Guinea"}},
    {"ER", "Eritrea", {}},
    {"EE", "Estonia", {"Eesti"}},
    {"SZ", "Eswatini", {"Swaziland"}},
    {"ET", "Ethiopia", {"Abyssinia"}},
    {"FJ", "Fiji", {}},
    {"FI", "Finland", {"Suomi"}},
    {"FR", "France", {}},
    {"GA", "Gabon", {}},
    {"GM", "Gambia", {"The Gambia"}},
    {"GE", "Georgia", {}},
    {"DE", "Germany", {"Deutschland"}},
    {"GH", "Ghana", {"Gold Coast"}},
    {"GR", "Greece", {}},
    {"GD", "Grenada", {}},
    {"GT", "Guatemala", {}},
    {"GN", "Guinea", {}},
    {"GW", "Guinea-Bissau", {}},
    {"GY", "Guyana", {"British Guiana"}},
    {"HT", "Haiti", {}},
    {"HN", "Honduras", {}},
    {"HU", "Hungary", {"Magyarorszag", "Magyarország"}},
    {"IS", "Iceland", {"Island", "Ísland"}},
    {"IN", "India", {"Bharat"}},
    {"ID", "Indonesia", {"Dutch East Indies"}},
    {"IR", "Iran", {"Persia"}},
    {"IQ", "Iraq", {"Mesopotamia"}},
    {"IE", "Ireland", {"Eire", "Irish Free State"}},
    {"IL", "Israel", {"Palestine"}},
    {"IT", "Italy", {"Italia"}},
    {"CI", "Ivory Coast", {"Cote d'Ivoire", "Côte d'Ivoire", "Cote dIvoire"}},
    {"JM", "Jamaica", {}},
    {"JP", "Japan", {"Nippon", "Nihon"}},
    {"JO", "Jordan", {"Transjordan"}},
    {"KZ", "Kazakhstan", {}},
    {"KE", "Kenya", {"British East Africa"}},
    {"KI", "Kiribati", {}},
    {"KW", "Kuwait", {}},
    {"KG", "Kyrgyzstan", {}},
    {"LA", "Laos", {"Lao"}},
    {"LV", "Latvia", {"Latvija"}},
    {"LB", "Lebanon", {}},
    {"LS", "Lesotho", {"Basutoland"}},
    {"LR", "Liberia", {}},
    {"LY", "Libya", {}},
    {"LI", "Liechtenstein", {}},
    {"LT", "Lithuania", {"Lietuva"}},
    {"LU", "Luxembourg", {"Luxemburg"}},
    {"MG", "Madagascar", {"Malagasy Republic"}},
    {"MW", "Malawi", {"Nyasaland"}},
    {"MY", "Malaysia", {"Malaya"}},
    {"MV", "Maldives", {}},
    {"ML", "Mali", {"French Sudan"}},
    {"MT", "Malta", {}},
    {"MH", "Marshall Islands", {}},
    {"MR", "Mauritania", {}},
    {"MU", "Mauritius", {}},
    {"MX", "Mexico", {}},
    {"FM", "Micronesia", {}},
    {"MD", "Moldova", {}},
    {"MC", "Monaco", {}},
    {"MN", "Mongolia", {"Outer Mongolia"}},
    {"ME", "Montenegro", {}},
    {"MA", "Morocco", {}},
    {"MZ", "Mozambique", {"Portuguese East Africa"}},
    {"MM", "Myanmar", {"Burma"}},
    {"NA", "Namibia", {"South West Africa"}},
    {"NR", "Nauru", {}},
    {"NP", "Nepal", {}},
    {"NL", "Netherlands", {"Holland", "The Netherlands", "Nederland"}},
    {"NZ", "New Zealand", {}},
    {"NI", "Nicaragua", {}},
    {"NE", "Niger", {}},
    {"NG", "Nigeria", {}},
    {"KP", "North Korea", {}},
    {"MK", "North Macedonia", {"Macedonia"}},
    {"NO", "Norway", {"Norge", "Noreg"}},
    {"OM", "Oman", {}},
    {"PK", "Pakistan", {}},
    {"PW", "Palau", {}},
    {"PS", "Palestine", {}},
    {"PA", "Panama", {}},
    {"PG", "Papua New Guinea", {"British New Guinea"}},
    {"PY", "Paraguay", {}},
    {"PE", "Peru", {}},
    {"PH", "Philippines", {"Philippine Islands"}},
    {"PL", "Poland", {"Polska"}},
    {"PT", "Portugal", {}},
    {"QA", "Qatar", {}},
    {"RO", "Romania", {"Rumania"}},
    {"RU", "Russia", {"Russian Federation", "USSR", "Soviet Union", "Soviet Russia"}},
    {"RW", "Rwanda", {"Ruanda"}},
    {"KN", "Saint Kitts and Nevis", {"St Kitts and Nevis"}},
    {"LC", "Saint Lucia", {"St Lucia"}},
    {"VC", "Saint Vincent and the Grenadines", {"St Vincent and the Grenadines"}},
    {"WS", "Samoa", {"Western Samoa"}},
    {"SM", "San Marino", {}},
    {"ST", "Sao Tome and Principe", {"São Tomé and Príncipe", "Sao Tome"}},
    {"SA", "Saudi Arabia", {}},
    {"SN", "Senegal", {}},
    {"RS", "Serbia", {"Yugoslavia"}},
    {"SC", "Seychelles", {}},
    {"SL", "Sierra Leone", {}},
    {"SG", "Singapore", {}},
    {"SK", "Slovakia", {"Slovak Republic"}},
    {"SI", "Slovenia", {}},
    {"SB", "Solomon Islands", {}},
    {"SO", "Somalia", {"British Somaliland"}},
    {"ZA", "South Africa", {}},
    {"KR", "South Korea", {"Korea"}},
    {"SS", "South Sudan", {}},
    {"ES", "Spain", {"Espana", "España"}},
    {"LK", "Sri Lanka", {"Ceylon"}},
    {"SD", "Sudan", {}},
    {"SR", "Suriname", {"Surinam", "Dutch Guiana"}},
    {"SE", "Sweden", {"Sverige"}},
    {"CH", "Switzerland", {"Suisse", "Schweiz", "Helvetia"}},
    {"SY", "Syria", {}},
    {"TW", "Taiwan", {"Formosa"}},
    {"TJ", "Tajikistan", {}},
    {"TZ", "Tanzania", {"Tanganyika"}},
    {"TH", "Thailand", {"Siam"}},
    {"TL", "Timor-Leste", {"East Timor"}},
    {"TG", "Togo", {"French Togoland"}},
    {"TO", "Tonga", {}},
    {"TT", "Trinidad and Tobago", {}},
    {"TN", "Tunisia", {}},
    {"TR", "Turkey", {"Turkiye", "Türkiye"}},
    {"TM", "Turkmenistan", {}},
    {"TV", "Tuvalu", {"Ellice Islands"}},
    {"UG", "Uganda", {"British Uganda"}},
    {"UA", "Ukraine", {"Ukrayina"}},
    {"AE", "United Arab Emirates", {"UAE", "Trucial States"}},
    {"GB",
     "United Kingdom",
     {"UK", "U.K.", "Great Britain", "England", "Scotland", "Wales", "Northern Ireland", "Britain"}},
    {"US",
     "United States",
     {"USA", "U.S.A.", "United States of America", "America", "US", "U.S.", "United States of America (USA)"}},
    {"UY", "Uruguay", {}},
    {"UZ", "Uzbekistan", {}},
    {"VU", "Vanuatu", {"New Hebrides"}},
    {"VA", "Vatican City", {"Holy See", "Vatican"}},
    {"VE", "Venezuela", {}},
    {"VN", "Vietnam", {"Viet Nam", "Annam"}},
    {"YE", "Yemen", {"Aden"}},
    {"ZM", "Zambia", {"Northern Rhodesia"}},
    {"ZW", "Zimbabwe", {"Southern Rhodesia", "Rhodesia"}},
};

// Rows are grouped by country: US, CA, AU, GB, then FR. Some names also occur in the country
// table. England belongs to the United Kingdom in both, whereas Georgia is a US state here and a
// country there, which is the clash that PlacePartsCountry tests.
const ExpectedRegion expected_regions[] = {
    {"Alabama", "US", {"AL"}},
    {"Alaska", "US", {"AK"}},
    {"Arizona", "US", {"AZ"}},
    {"Arkansas", "US", {"AR"}},
    {"California", "US", {"CA", "Calif"}},
    {"Colorado", "US", {"CO"}},
    {"Connecticut", "US", {"CT", "Conn"}},
    {"Delaware", "US", {"DE"}},
    {"District of Columbia", "US", {"DC", "Washington DC"}},
    {"Florida", "US", {"FL", "Fla"}},
    {"Georgia", "US", {"GA"}},
    {"Hawaii", "US", {"HI"}},
    {"Idaho", "US", {"ID"}},
    {"Illinois", "US", {"IL", "Ill"}},
    {"Indiana", "US", {"IN", "Ind"}},
    {"Iowa", "US", {"IA"}},
    {"Kansas", "US", {"KS"}},
    {"Kentucky", "US", {"KY"}},
    {"Louisiana", "US", {"LA"}},
    {"Maine", "US", {"ME"}},
    {"Maryland", "US", {"MD"}},
    {"Massachusetts", "US", {"MA", "Mass"}},
    {"Michigan", "US", {"MI", "Mich"}},
    {"Minnesota", "US", {"MN", "Minn"}},
    {"Mississippi", "US", {"MS", "Miss"}},
    {"Missouri", "US", {"MO"}},
    {"Montana", "US", {"MT"}},
    {"Nebraska", "US", {"NE", "Neb"}},
    {"Nevada", "US", {"NV"}},
    {"New Hampshire", "US", {"NH"}},
    {"New Jersey", "US", {"NJ"}},
    {"New Mexico", "US", {"NM"}},
    {"New York", "US", {"NY"}},
    {"North Carolina", "US", {"NC"}},
    {"North Dakota", "US", {"ND"}},
    {"Ohio", "US", {"OH"}},
    {"Oklahoma", "US", {"OK"}},
    {"Oregon", "US", {"OR"}},
    {"Pennsylvania", "US", {"PA", "Penn"}},
    {"Rhode Island", "US", {"RI"}},
    {"South Carolina", "US", {"SC"}},
    {"South Dakota", "US", {"SD"}},
    {"Tennessee", "US", {"TN", "Tenn"}},
    {"Texas", "US", {"TX"}},
    {"Utah", "US", {"UT"}},
    {"Vermont", "US", {"VT"}},
    {"Virginia", "US", {"VA"}},
    {"Washington", "US", {"WA"}},
    {"West Virginia", "US", {"WV"}},
    {"Wisconsin", "US", {"WI", "Wis"}},
    {"Wyoming", "US", {"WY"}},
    {"Alberta", "CA", {}},
    {"British Columbia", "CA", {}},
    {"Manitoba", "CA", {}},
    {"New Brunswick", "CA", {}},
    {"Newfoundland and Labrador", "CA", {"Newfoundland"}},
    {"Nova Scotia", "CA", {}},
    {"Ontario", "CA", {}},
    {"Prince Edward Island", "CA", {}},
    {"Quebec", "CA", {}},
    {"Saskatchewan", "CA", {}},
    {"Northwest Territories", "CA", {}},
    {"Nunavut", "CA", {}},
    {"Yukon", "CA", {}},
    {"New South Wales", "AU", {"NSW"}},
    {"Victoria", "AU", {}},
    {"Queensland", "AU", {}},
    {"South Australia", "AU", {}},
    {"Western Australia", "AU", {}},
    {"Tasmania", "AU", {}},
    {"Northern Territory", "AU", {}},
    {"Australian Capital Territory", "AU", {}},
    {"England", "GB", {}},
    {"Scotland", "GB", {}},
    {"Wales", "GB", {}},
    {"Northern Ireland", "GB", {}},
    {"Normandy", "FR", {"Normandie"}},
    {"Île-de-France", "FR", {}},
};

TEST(CountryTable, HoldsEveryCountryInOrder) {
  const std::span<const CountryEntry> table = country_table();
  // Has to stop the test on a mismatch, because the loop below indexes the expected rows by the
  // size of the real table.
  ASSERT_EQ(table.size(), std::size(expected_countries));
  std::size_t with_alternates = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const ExpectedCountry& want = expected_countries[i];
    // Names the row in each failure message, since the bare comparisons would not tell which
    // country was wrong.
    SCOPED_TRACE(want.name);
    EXPECT_EQ(table[i].code, want.code);
    EXPECT_EQ(table[i].name, want.name);
    // Copying into a vector gives both sides the same type, so one comparison covers length, order
    // and text.
    EXPECT_EQ(std::vector<std::string_view>(table[i].alternates.begin(), table[i].alternates.end()), want.alternates);
    if (!table[i].alternates.empty()) ++with_alternates;
  }
  // A separate total of the rows that have at least one alternate. Giving a country its first
  // alternate, or taking away its last, means changing this number as well as the expected row.
  EXPECT_EQ(with_alternates, 98u);
}

TEST(RegionTable, HoldsEveryRegionInOrder) {
  const std::span<const RegionEntry> table = region_table();
  // Same guard as for the countries: a longer real table would otherwise run past the end of
  // expected_regions.
  ASSERT_EQ(table.size(), std::size(expected_regions));
  for (std::size_t i = 0; i < table.size(); ++i) {
    const ExpectedRegion& want = expected_regions[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(table[i].name, want.name);
    EXPECT_EQ(table[i].country_code, want.country_code);
    // The abbreviations are compared in order too, so {"CA", "Calif"} and {"Calif", "CA"} would
    // not be equal.
    EXPECT_EQ(std::vector<std::string_view>(table[i].abbreviations.begin(), table[i].abbreviations.end()),
              want.abbreviations);
  }
}

TEST(FindCountry, MatchesFoldedNamesAndAlternates) {
  // Each row shows something the folding has to ignore: case in "uk", dots in "U.K.", the accent
  // in "Ísland", the curly apostrophe in "D’IVOIRE", a space in place of the hyphen in "bosnia
  // herzegovina", and outer spaces with trailing dots in the long form of the United States.
  // "Georgia" gives the country here, because this lookup is not expected to weigh regions.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Denmark", "DK"},
      {"Sverige", "SE"},
      {"U.K.", "GB"},
      {"uk", "GB"},
      {"Ísland", "IS"},
      {"island", "IS"},
      {"Deutschland", "DE"},
      {"  united states of america (usa).. ", "US"},
      {"U.S.", "US"},
      {"Congo", "CG"},
      {"Palestine", "IL"},  // Israel lists it first
      {"Cote d'Ivoire", "CI"},
      {"CÔTE D’IVOIRE", "CI"},
      {"Osterreich", "AT"},
      {"Bosnia-Herzegovina", "BA"},
      {"bosnia herzegovina", "BA"},
      {"Guinea-Bissau", "GW"},
      {"Scotland", "GB"},
      {"Georgia", "GE"},
  };
  for (const auto& [text, code] : cases) {
    const CountryEntry* country = find_country(text);
    // A null result ends the test before the next line dereferences it, so the first miss also
    // hides the cases after it.
    ASSERT_NE(country, nullptr) << text;
    EXPECT_EQ(country->code, code) << text;
  }
  // Country codes are not names: "DE" and "SE" find nothing, while "US" is accepted elsewhere only
  // because it is listed as an alternate. Text with nothing but dots or spaces must not match, and
  // neither may a near miss such as "Swedenn".
  for (std::string_view text : {"DE", "", "...", "  ", "Atlantis", "Swedenn", "SE"}) {
    EXPECT_EQ(find_country(text), nullptr) << text;
  }
}

TEST(PlacePartsCountry, NamesNoCountryForAPartThatIsAlsoARegionOfAnother) {
  // Parts run from the smallest place to the largest, as in "Savannah", "Georgia", "USA".
  struct Case {
    std::vector<std::string> parts;
    std::string code;  // empty: none
  };
  // A lone "Georgia" stays undecided because it is also a US state, and a following "USA" settles
  // it. "England" is a region as well, but of the same country that it names, so there is no
  // conflict. "Illinois" shows that a region alone does not supply its country, and "Nowhere" that
  // an unknown last part does not hide the country before it.
  const std::vector<Case> cases = {
      {{"Tiflis", "Russia"}, "RU"},
      {{"Atlanta", "Georgia"}, ""},
      {{"Georgia"}, ""},
      {{"Savannah", "Georgia", "USA"}, "US"},
      {{"Leeds", "England"}, "GB"},
      {{"London", "England", "United Kingdom"}, "GB"},
      {{"Springfield", "Illinois"}, ""},
      {{"Kraków", "Poland", "Nowhere"}, "PL"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    // front() on an empty vector is undefined, and one case has no parts, so that case gets a
    // label of its own.
    SCOPED_TRACE(c.parts.empty() ? std::string("(none)") : c.parts.front());
    const CountryEntry* country = place_parts_country(c.parts);
    // Turns a null result into an empty string, which lets one comparison serve both the cases
    // with a country and those without.
    EXPECT_EQ(country ? std::string(country->code) : std::string(), c.code);
  }
}

TEST(FindRegions, MatchesFoldedNamesAndAbbreviations) {
  // Folding works as it does for countries: "N.S.W." matches "NSW", and "Ile de France" matches
  // the accented, hyphenated name. "washington dc" has to reach the District of Columbia through
  // its alternate form and must not stop at the state of Washington.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"ny", "New York"},
      {"N.S.W.", "New South Wales"},
      {"Victoria", "Victoria"},
      {"Calif", "California"},
      {"washington dc", "District of Columbia"},
      {"Ile de France", "Île-de-France"},
      {"Normandie", "Normandy"},
      {"Newfoundland", "Newfoundland and Labrador"},
      {"England", "England"},
      {"Georgia", "Georgia"},
  };
  for (const auto& [text, name] : cases) {
    const std::vector<const RegionEntry*> regions = find_regions(text);
    // Demands exactly one match, which also makes the index on the next line valid.
    ASSERT_EQ(regions.size(), 1u) << text;
    EXPECT_EQ(regions[0]->name, name) << text;
  }
  // The loop above compares names only, so this adds a check of the country code. Indexing without
  // a size check works because "Victoria" was already shown to have one match; otherwise the test
  // would have ended there.
  EXPECT_EQ(find_regions("Victoria")[0]->country_code, "AU");
  // A country that is not also a region gives an empty list, and so does empty text.
  EXPECT_TRUE(find_regions("Sweden").empty());
  EXPECT_TRUE(find_regions("").empty());
}

// Protects the table against later additions. Giving Western Australia the abbreviation "WA", for
// example, would clash with Washington, and a lookup that returns both rows would fail here.
TEST(FindRegions, NoTwoRegionsShareAKey) {
  // Walks the real table and not the expected one, so a new region is covered without a change to
  // this test.
  for (const RegionEntry& region : region_table()) {
    EXPECT_EQ(find_regions(region.name).size(), 1u) << region.name;
    // Abbreviations are looked up just as names are, so a clash shows whether it lies between two
    // names, two abbreviations or one of each. A count of zero fails too, which catches an entry
    // that its own text cannot find.
    for (std::string_view abbreviation : region.abbreviations) {
      EXPECT_EQ(find_regions(abbreviation).size(), 1u) << abbreviation;
    }
  }
}

}  // namespace
}  // namespace qvl::core
