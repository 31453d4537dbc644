// The country and region tables as program constants, and the two lookup
// tables over their folded names, each built once on first use. A country
// lookup needs only its own small table, never the locality index.
#include "qvl/core/countries.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "qvl/core/gazetteer_keys.hpp"
#include "qvl/core/unicode.hpp"

namespace qvl::core {

namespace {

// Resolves place texts to country and region rows held as constants. Each spelling in the tables
// is turned into a compact_key, and the finders key the query with the same function, so both
// sides meet in one form. A country key belongs to one row, settled by row order, while a region
// key can hold several rows. place_parts_country combines the two finders: it picks the country of
// a split place, but gives none when the deciding part also names a region elsewhere. The lookup
// maps are not changed once built. The spelling arrays stand before the tables because the rows
// refer to them.
constexpr std::string_view alternates_at[] = {"Osterreich", "Österreich"};
constexpr std::string_view alternates_bs[] = {"The Bahamas"};
constexpr std::string_view alternates_be[] = {"Belgique", "België"};
constexpr std::string_view alternates_bj[] = {"Dahomey"};
constexpr std::string_view alternates_ba[] = {"Bosnia", "Bosnia-Herzegovina"};
constexpr std::string_view alternates_bw[] = {"Bechuanaland"};
constexpr std::string_view alternates_br[] = {"Brasil"};
constexpr std::string_view alternates_bn[] = {"Brunei Darussalam"};
constexpr std::string_view alternates_bf[] = {"Upper Volta", "Burkina"};
constexpr std::string_view alternates_bi[] = {"Urundi"};
constexpr std::string_view alternates_cv[] = {"Cape Verde"};
constexpr std::string_view alternates_kh[] = {"Kampuchea"};
constexpr std::string_view alternates_cm[] = {"Cameroun"};
constexpr std::string_view alternates_cn[] = {"People's Republic of China", "Zhongguo"};
constexpr std::string_view alternates_co[] = {"Columbia"};
// Plain "Congo" is not listed here but under CG. A key has one owner, so adding it here would move
// it to this country, whose row stands first.
constexpr std::string_view alternates_cd[] = {"Zaire", "DR Congo", "Congo-Kinshasa"};
constexpr std::string_view alternates_cg[] = {"Congo-Brazzaville", "Congo"};
constexpr std::string_view alternates_hr[] = {"Hrvatska"};
constexpr std::string_view alternates_cz[] = {"Czech Republic", "Cesko", "Česko"};
constexpr std::string_view alternates_dk[] = {"Danmark"};
constexpr std::string_view alternates_dj[] = {"French Somaliland"};
constexpr std::string_view alternates_eg[] = {"Misr"};
constexpr std::string_view alternates_gq[] = {"Spanish Guinea"};
constexpr std::string_view alternates_ee[] = {"Eesti"};
constexpr std::string_view alternates_sz[] = {"Swaziland"};
constexpr std::string_view alternates_et[] = {"Abyssinia"};
constexpr std::string_view alternates_fi[] = {"Suomi"};
constexpr std::string_view alternates_gm[] = {"The Gambia"};
constexpr std::string_view alternates_de[] = {"Deutschland"};
constexpr std::string_view alternates_gh[] = {"Gold Coast"};
constexpr std::string_view alternates_gy[] = {"British Guiana"};
constexpr std::string_view alternates_hu[] = {"Magyarorszag", "Magyarország"};
constexpr std::string_view alternates_is[] = {"Island", "Ísland"};
constexpr std::string_view alternates_in[] = {"Bharat"};
constexpr std::string_view alternates_id[] = {"Dutch East Indies"};
constexpr std::string_view alternates_ir[] = {"Persia"};
constexpr std::string_view alternates_iq[] = {"Mesopotamia"};
constexpr std::string_view alternates_ie[] = {"Eire", "Irish Free State"};
constexpr std::string_view alternates_il[] = {"Palestine"};
constexpr std::string_view alternates_it[] = {"Italia"};
constexpr std::string_view alternates_ci[] = {"Cote d'Ivoire", "Côte d'Ivoire", "Cote dIvoire"};
constexpr std::string_view alternates_jp[] = {"Nippon", "Nihon"};
constexpr std::string_view alternates_jo[] = {"Transjordan"};
constexpr std::string_view alternates_ke[] = {"British East Africa"};
constexpr std::string_view alternates_la[] = {"Lao"};
constexpr std::string_view alternates_lv[] = {"Latvija"};
constexpr std::string_view alternates_ls[] = {"Basutoland"};
constexpr std::string_view alternates_lt[] = {"Lietuva"};
constexpr std::string_view alternates_lu[] = {"Luxemburg"};
constexpr std::string_view alternates_mg[] = {"Malagasy Republic"};
constexpr std::string_view alternates_mw[] = {"Nyasaland"};
constexpr std::string_view alternates_my[] = {"Malaya"};
constexpr std::string_view alternates_ml[] = {"French Sudan"};
constexpr std::string_view alternates_mn[] = {"Outer Mongolia"};
constexpr std::string_view alternates_mz[] = {"Portuguese East Africa"};
constexpr std::string_view alternates_mm[] = {"Burma"};
constexpr std::string_view alternates_na[] = {"South West Africa"};
constexpr std::string_view alternates_nl[] = {"Holland", "The Netherlands", "Nederland"};
constexpr std::string_view alternates_mk[] = {"Macedonia"};
constexpr std::string_view alternates_no[] = {"Norge", "Noreg"};
constexpr std::string_view alternates_pg[] = {"British New Guinea"};
constexpr std::string_view alternates_ph[] = {"Philippine Islands"};
constexpr std::string_view alternates_pl[] = {"Polska"};
constexpr std::string_view alternates_ro[] = {"Rumania"};
// Names of former states lead to a single present-day row, so a place in any part of the Soviet
// Union written with "USSR" resolves to Russia.
constexpr std::string_view alternates_ru[] = {"Russian Federation", "USSR", "Soviet Union", "Soviet Russia"};
constexpr std::string_view alternates_rw[] = {"Ruanda"};
constexpr std::string_view alternates_kn[] = {"St Kitts and Nevis"};
constexpr std::string_view alternates_lc[] = {"St Lucia"};
constexpr std::string_view alternates_vc[] = {"St Vincent and the Grenadines"};
constexpr std::string_view alternates_ws[] = {"Western Samoa"};
constexpr std::string_view alternates_st[] = {"São Tomé and Príncipe", "Sao Tome"};
// One key cannot stand for several successor countries, so "Yugoslavia" gives Serbia even when the
// place now lies in Croatia or Slovenia.
constexpr std::string_view alternates_rs[] = {"Yugoslavia"};
constexpr std::string_view alternates_sk[] = {"Slovak Republic"};
constexpr std::string_view alternates_so[] = {"British Somaliland"};
// Plain "Korea" resolves to South Korea; the North Korea row has no alternates and is found by its
// full name.
constexpr std::string_view alternates_kr[] = {"Korea"};
constexpr std::string_view alternates_es[] = {"Espana", "España"};
constexpr std::string_view alternates_lk[] = {"Ceylon"};
constexpr std::string_view alternates_sr[] = {"Surinam", "Dutch Guiana"};
constexpr std::string_view alternates_se[] = {"Sverige"};
constexpr std::string_view alternates_ch[] = {"Suisse", "Schweiz", "Helvetia"};
constexpr std::string_view alternates_tw[] = {"Formosa"};
constexpr std::string_view alternates_tz[] = {"Tanganyika"};
constexpr std::string_view alternates_th[] = {"Siam"};
constexpr std::string_view alternates_tl[] = {"East Timor"};
constexpr std::string_view alternates_tg[] = {"French Togoland"};
constexpr std::string_view alternates_tr[] = {"Turkiye", "Türkiye"};
constexpr std::string_view alternates_tv[] = {"Ellice Islands"};
constexpr std::string_view alternates_ug[] = {"British Uganda"};
constexpr std::string_view alternates_ua[] = {"Ukrayina"};
constexpr std::string_view alternates_ae[] = {"UAE", "Trucial States"};
// England, Scotland, Wales and Northern Ireland are also rows of the region table, with code GB.
// place_parts_country accepts them as a country only because both tables agree on that code.
constexpr std::string_view alternates_gb[] = {"UK",       "U.K.",  "Great Britain",    "England",
                                              "Scotland", "Wales", "Northern Ireland", "Britain"};
// "US" is found because it is listed here as a spelling. The code column of the country table is
// never entered in the lookup.
constexpr std::string_view alternates_us[] = {"USA", "U.S.A.", "United States of America",      "America",
                                              "US",  "U.S.",   "United States of America (USA)"};
constexpr std::string_view alternates_vu[] = {"New Hebrides"};
constexpr std::string_view alternates_va[] = {"Holy See", "Vatican"};
constexpr std::string_view alternates_vn[] = {"Viet Nam", "Annam"};
constexpr std::string_view alternates_ye[] = {"Aden"};
constexpr std::string_view alternates_zm[] = {"Northern Rhodesia"};
constexpr std::string_view alternates_zw[] = {"Southern Rhodesia", "Rhodesia"};

// Row order is part of the behaviour: when two rows offer the same key, the earlier one keeps it,
// even if the later row has it as its main name. Keep that in mind when adding or moving a row.
// The code is compared as exact text with the country codes of the regions, so both tables must
// write it the same way.
constexpr CountryEntry countries[] = {
    {"Afghanistan", "AF", {}},
    {"Albania", "AL", {}},
    {"Algeria", "DZ", {}},
    {"Andorra", "AD", {}},
    {"Angola", "AO", {}},
    {"Antigua and Barbuda", "AG", {}},
    {"Argentina", "AR", {}},
    {"Armenia", "AM", {}},
    {"Australia", "AU", {}},
    {"Austria", "AT", alternates_at},
    {"Azerbaijan", "AZ", {}},
    {"Bahamas", "BS", alternates_bs},
    {"Bahrain", "BH", {}},
    {"Bangladesh", "BD", {}},
    {"Barbados", "BB", {}},
    {"Belarus", "BY", {}},
    {"Belgium", "BE", alternates_be},
    {"Belize", "BZ", {}},
    {"Benin", "BJ", alternates_bj},
    {"Bhutan", "BT", {}},
    {"Bolivia", "BO", {}},
    {"Bosnia and Herzegovina", "BA", alternates_ba},
    {"Botswana", "BW", alternates_bw},
    {"Brazil", "BR", alternates_br},
    {"Brunei", "BN", alternates_bn},
    {"Bulgaria", "BG", {}},
    {"Burkina Faso", "BF", alternates_bf},
    {"Burundi", "BI", alternates_bi},
    {"Cabo Verde", "CV", alternates_cv},
    {"Cambodia", "KH", alternates_kh},
    {"Cameroon", "CM", alternates_cm},
    {"Canada", "CA", {}},
    {"Central African Republic", "CF", {}},
    {"Chad", "TD", {}},
    {"Chile", "CL", {}},
    {"China", "CN", alternates_cn},
    {"Colombia", "CO", alternates_co},
    {"Comoros", "KM", {}},
    {"Congo (Democratic Republic)", "CD", alternates_cd},
    {"Congo (Republic)", "CG", alternates_cg},
    {"Costa Rica", "CR", {}},
    {"Croatia", "HR", alternates_hr},
    {"Cuba", "CU", {}},
    {"Cyprus", "CY", {}},
    {"Czechia", "CZ", alternates_cz},
    {"Denmark", "DK", alternates_dk},
    {"Djibouti", "DJ", alternates_dj},
    {"Dominica", "DM", {}},
    {"Dominican Republic", "DO", {}},
    {"Ecuador", "EC", {}},
    {"Egypt", "EG", alternates_eg},
    {"El Salvador", "SV", {}},
    {"Equatorial Guinea", "GQ", alternates_gq},
    {"Eritrea", "ER", {}},
    {"Estonia", "EE", alternates_ee},
    {"Eswatini", "SZ", alternates_sz},
    {"Ethiopia", "ET", alternates_et},
    {"Fiji", "FJ", {}},
    {"Finland", "FI", alternates_fi},
    {"France", "FR", {}},
    {"Gabon", "GA", {}},
    {"Gambia", "GM", alternates_gm},
    {"Georgia", "GE", {}},
    {"Germany", "DE", alternates_de},
    {"Ghana", "GH", alternates_gh},
    {"Greece", "GR", {}},
    {"Grenada", "GD", {}},
    {"Guatemala", "GT", {}},
    {"Guinea", "GN", {}},
    {"Guinea-Bissau", "GW", {}},
    {"Guyana", "GY", alternates_gy},
    {"Haiti", "HT", {}},
    {"Honduras", "HN", {}},
    {"Hungary", "HU", alternates_hu},
    {"Iceland", "IS", alternates_is},
    {"India", "IN", alternates_in},
    {"Indonesia", "ID", alternates_id},
    {"Iran", "IR", alternates_ir},
    {"Iraq", "IQ", alternates_iq},
    {"Ireland", "IE", alternates_ie},
    {"Israel", "IL", alternates_il},
    {"Italy", "IT", alternates_it},
    {"Ivory Coast", "CI", alternates_ci},
    {"Jamaica", "JM", {}},
    {"Japan", "JP", alternates_jp},
    {"Jordan", "JO", alternates_jo},
    {"Kazakhstan", "KZ", {}},
    {"Kenya", "KE", alternates_ke},
    {"Kiribati", "KI", {}},
    {"Kuwait", "KW", {}},
    {"Kyrgyzstan", "KG", {}},
    {"Laos", "LA", alternates_la},
    {"Latvia", "LV", alternates_lv},
    {"Lebanon", "LB", {}},
    {"Lesotho", "LS", alternates_ls},
    {"Liberia", "LR", {}},
    {"Libya", "LY", {}},
    {"Liechtenstein", "LI", {}},
    {"Lithuania", "LT", alternates_lt},
    {"Luxembourg", "LU", alternates_lu},
    {"Madagascar", "MG", alternates_mg},
    {"Malawi", "MW", alternates_mw},
    {"Malaysia", "MY", alternates_my},
    {"Maldives", "MV", {}},
    {"Mali", "ML", alternates_ml},
    {"Malta", "MT", {}},
    {"Marshall Islands", "MH", {}},
    {"Mauritania", "MR", {}},
    {"Mauritius", "MU", {}},
    {"Mexico", "MX", {}},
    {"Micronesia", "FM", {}},
    {"Moldova", "MD", {}},
    {"Monaco", "MC", {}},
    {"Mongolia", "MN", alternates_mn},
    {"Montenegro", "ME", {}},
    {"Morocco", "MA", {}},
    {"Mozambique", "MZ", alternates_mz},
    {"Myanmar", "MM", alternates_mm},
    {"Namibia", "NA", alternates_na},
    {"Nauru", "NR", {}},
    {"Nepal", "NP", {}},
    {"Netherlands", "NL", alternates_nl},
    {"New Zealand", "NZ", {}},
    {"Nicaragua", "NI", {}},
    {"Niger", "NE", {}},
    {"Nigeria", "NG", {}},
    {"North Korea", "KP", {}},
    {"North Macedonia", "MK", alternates_mk},
    {"Norway", "NO", alternates_no},
    {"Oman", "OM", {}},
    {"Pakistan", "PK", {}},
    {"Palau", "PW", {}},
    {"Palestine", "PS", {}},
    {"Panama", "PA", {}},
    {"Papua New Guinea", "PG", alternates_pg},
    {"Paraguay", "PY", {}},
    {"Peru", "PE", {}},
    {"Philippines", "PH", alternates_ph},
    {"Poland", "PL", alternates_pl},
    {"Portugal", "PT", {}},
    {"Qatar", "QA", {}},
    {"Romania", "RO", alternates_ro},
    {"Russia", "RU", alternates_ru},
    {"Rwanda", "RW", alternates_rw},
    {"Saint Kitts and Nevis", "KN", alternates_kn},
    {"Saint Lucia", "LC", alternates_lc},
    {"Saint Vincent and the Grenadines", "VC", alternates_vc},
    {"Samoa", "WS", alternates_ws},
    {"San Marino", "SM", {}},
    {"Sao Tome and Principe", "ST", alternates_st},
    {"Saudi Arabia", "SA", {}},
    {"Senegal", "SN", {}},
    {"Serbia", "RS", alternates_rs},
    {"Seychelles", "SC", {}},
    {"Sierra Leone", "SL", {}},
    {"Singapore", "SG", {}},
    {"Slovakia", "SK", alternates_sk},
    {"Slovenia", "SI", {}},
    {"Solomon Islands", "SB", {}},
    {"Somalia", "SO", alternates_so},
    {"South Africa", "ZA", {}},
    {"South Korea", "KR", alternates_kr},
    {"South Sudan", "SS", {}},
    {"Spain", "ES", alternates_es},
    {"Sri Lanka", "LK", alternates_lk},
    {"Sudan", "SD", {}},
    {"Suriname", "SR", alternates_sr},
    {"Sweden", "SE", alternates_se},
    {"Switzerland", "CH", alternates_ch},
    {"Syria", "SY", {}},
    {"Taiwan", "TW", alternates_tw},
    {"Tajikistan", "TJ", {}},
    {"Tanzania", "TZ", alternates_tz},
    {"Thailand", "TH", alternates_th},
    {"Timor-Leste", "TL", alternates_tl},
    {"Togo", "TG", alternates_tg},
    {"Tonga", "TO", {}},
    {"Trinidad and Tobago", "TT", {}},
    {"Tunisia", "TN", {}},
    {"Turkey", "TR", alternates_tr},
    {"Turkmenistan", "TM", {}},
    {"Tuvalu", "TV", alternates_tv},
    {"Uganda", "UG", alternates_ug},
    {"Ukraine", "UA", alternates_ua},
    {"United Arab Emirates", "AE", alternates_ae},
    {"United Kingdom", "GB", alternates_gb},
    {"United States", "US", alternates_us},
    {"Uruguay", "UY", {}},
    {"Uzbekistan", "UZ", {}},
    {"Vanuatu", "VU", alternates_vu},
    {"Vatican City", "VA", alternates_va},
    {"Venezuela", "VE", {}},
    {"Vietnam", "VN", alternates_vn},
    {"Yemen", "YE", alternates_ye},
    {"Zambia", "ZM", alternates_zm},
    {"Zimbabwe", "ZW", alternates_zw},
};

// Other spellings of each region, entered in the region lookup beside its full name. Most are
// postal codes, and several of those equal a country code, such as "CA", "DE" and "IN". They do
// not clash, because country codes are not spellings that find_country knows.
constexpr std::string_view abbreviations_us_alabama[] = {"AL"};
constexpr std::string_view abbreviations_us_alaska[] = {"AK"};
constexpr std::string_view abbreviations_us_arizona[] = {"AZ"};
constexpr std::string_view abbreviations_us_arkansas[] = {"AR"};
constexpr std::string_view abbreviations_us_california[] = {"CA", "Calif"};
constexpr std::string_view abbreviations_us_colorado[] = {"CO"};
constexpr std::string_view abbreviations_us_connecticut[] = {"CT", "Conn"};
constexpr std::string_view abbreviations_us_delaware[] = {"DE"};
// The whole text is one key, so "Washington DC" leads to the District of Columbia while
// "Washington" alone leads to the state.
constexpr std::string_view abbreviations_us_district_of_columbia[] = {"DC", "Washington DC"};
constexpr std::string_view abbreviations_us_florida[] = {"FL", "Fla"};
// The full name Georgia is a country name too, which place_parts_country treats as undecided. "GA"
// is only a region spelling here; Gabon's code GA is not searched.
constexpr std::string_view abbreviations_us_georgia[] = {"GA"};
constexpr std::string_view abbreviations_us_hawaii[] = {"HI"};
constexpr std::string_view abbreviations_us_idaho[] = {"ID"};
constexpr std::string_view abbreviations_us_illinois[] = {"IL", "Ill"};
constexpr std::string_view abbreviations_us_indiana[] = {"IN", "Ind"};
constexpr std::string_view abbreviations_us_iowa[] = {"IA"};
constexpr std::string_view abbreviations_us_kansas[] = {"KS"};
constexpr std::string_view abbreviations_us_kentucky[] = {"KY"};
constexpr std::string_view abbreviations_us_louisiana[] = {"LA"};
constexpr std::string_view abbreviations_us_maine[] = {"ME"};
constexpr std::string_view abbreviations_us_maryland[] = {"MD"};
constexpr std::string_view abbreviations_us_massachusetts[] = {"MA", "Mass"};
constexpr std::string_view abbreviations_us_michigan[] = {"MI", "Mich"};
constexpr std::string_view abbreviations_us_minnesota[] = {"MN", "Minn"};
constexpr std::string_view abbreviations_us_mississippi[] = {"MS", "Miss"};
constexpr std::string_view abbreviations_us_missouri[] = {"MO"};
constexpr std::string_view abbreviations_us_montana[] = {"MT"};
constexpr std::string_view abbreviations_us_nebraska[] = {"NE", "Neb"};
constexpr std::string_view abbreviations_us_nevada[] = {"NV"};
constexpr std::string_view abbreviations_us_new_hampshire[] = {"NH"};
constexpr std::string_view abbreviations_us_new_jersey[] = {"NJ"};
constexpr std::string_view abbreviations_us_new_mexico[] = {"NM"};
constexpr std::string_view abbreviations_us_new_york[] = {"NY"};
constexpr std::string_view abbreviations_us_north_carolina[] = {"NC"};
constexpr std::string_view abbreviations_us_north_dakota[] = {"ND"};
constexpr std::string_view abbreviations_us_ohio[] = {"OH"};
constexpr std::string_view abbreviations_us_oklahoma[] = {"OK"};
constexpr std::string_view abbreviations_us_oregon[] = {"OR"};
constexpr std::string_view abbreviations_us_pennsylvania[] = {"PA", "Penn"};
constexpr std::string_view abbreviations_us_rhode_island[] = {"RI"};
constexpr std::string_view abbreviations_us_south_carolina[] = {"SC"};
constexpr std::string_view abbreviations_us_south_dakota[] = {"SD"};
constexpr std::string_view abbreviations_us_tennessee[] = {"TN", "Tenn"};
constexpr std::string_view abbreviations_us_texas[] = {"TX"};
constexpr std::string_view abbreviations_us_utah[] = {"UT"};
constexpr std::string_view abbreviations_us_vermont[] = {"VT"};
constexpr std::string_view abbreviations_us_virginia[] = {"VA"};
constexpr std::string_view abbreviations_us_washington[] = {"WA"};
constexpr std::string_view abbreviations_us_west_virginia[] = {"WV"};
constexpr std::string_view abbreviations_us_wisconsin[] = {"WI", "Wis"};
constexpr std::string_view abbreviations_us_wyoming[] = {"WY"};
// The shorter name is listed because lookups compare whole keys: "Newfoundland" would not be found
// as the beginning of "Newfoundland and Labrador".
constexpr std::string_view abbreviations_ca_newfoundland_and_labrador[] = {"Newfoundland"};
constexpr std::string_view abbreviations_au_new_south_wales[] = {"NSW"};
constexpr std::string_view abbreviations_fr_normandy[] = {"Normandie"};

// Each country code here must equal a code in the country table. If England carried "UK",
// place_parts_country would find the country GB for "England", see a region with a different code
// and return nullptr. Regions are listed for US, CA, AU, GB and FR; for other countries the region
// check has nothing to compare.
constexpr RegionEntry regions[] = {
    {"Alabama", "US", abbreviations_us_alabama},
    {"Alaska", "US", abbreviations_us_alaska},
    {"Arizona", "US", abbreviations_us_arizona},
    {"Arkansas", "US", abbreviations_us_arkansas},
    {"California", "US", abbreviations_us_california},
    {"Colorado", "US", abbreviations_us_colorado},
    {"Connecticut", "US", abbreviations_us_connecticut},
    {"Delaware", "US", abbreviations_us_delaware},
    {"District of Columbia", "US", abbreviations_us_district_of_columbia},
    {"Florida", "US", abbreviations_us_florida},
    {"Georgia", "US", abbreviations_us_georgia},
    {"Hawaii", "US", abbreviations_us_hawaii},
    {"Idaho", "US", abbreviations_us_idaho},
    {"Illinois", "US", abbreviations_us_illinois},
    {"Indiana", "US", abbreviations_us_indiana},
    {"Iowa", "US", abbreviations_us_iowa},
    {"Kansas", "US", abbreviations_us_kansas},
    {"Kentucky", "US", abbreviations_us_kentucky},
    {"Louisiana", "US", abbreviations_us_louisiana},
    {"Maine", "US", abbreviations_us_maine},
    {"Maryland", "US", abbreviations_us_maryland},
    {"Massachusetts", "US", abbreviations_us_massachusetts},
    {"Michigan", "US", abbreviations_us_michigan},
    {"Minnesota", "US", abbreviations_us_minnesota},
    {"Mississippi", "US", abbreviations_us_mississippi},
    {"Missouri", "US", abbreviations_us_missouri},
    {"Montana", "US", abbreviations_us_montana},
    {"Nebraska", "US", abbreviations_us_nebraska},
    {"Nevada", "US", abbreviations_us_nevada},
    {"New Hampshire", "US", abbreviations_us_new_hampshire},
    {"New Jersey", "US", abbreviations_us_new_jersey},
    {"New Mexico", "US", abbreviations_us_new_mexico},
    {"New York", "US", abbreviations_us_new_york},
    {"North Carolina", "US", abbreviations_us_north_carolina},
    {"North Dakota", "US", abbreviations_us_north_dakota},
    {"Ohio", "US", abbreviations_us_ohio},
    {"Oklahoma", "US", abbreviations_us_oklahoma},
    {"Oregon", "US", abbreviations_us_oregon},
    {"Pennsylvania", "US", abbreviations_us_pennsylvania},
    {"Rhode Island", "US", abbreviations_us_rhode_island},
    {"South Carolina", "US", abbreviations_us_south_carolina},
    {"South Dakota", "US", abbreviations_us_south_dakota},
    {"Tennessee", "US", abbreviations_us_tennessee},
    {"Texas", "US", abbreviations_us_texas},
    {"Utah", "US", abbreviations_us_utah},
    {"Vermont", "US", abbreviations_us_vermont},
    {"Virginia", "US", abbreviations_us_virginia},
    {"Washington", "US", abbreviations_us_washington},
    {"West Virginia", "US", abbreviations_us_west_virginia},
    {"Wisconsin", "US", abbreviations_us_wisconsin},
    {"Wyoming", "US", abbreviations_us_wyoming},
    {"Alberta", "CA", {}},
    {"British Columbia", "CA", {}},
    {"Manitoba", "CA", {}},
    {"New Brunswick", "CA", {}},
    {"Newfoundland and Labrador", "CA", abbreviations_ca_newfoundland_and_labrador},
    {"Nova Scotia", "CA", {}},
    {"Ontario", "CA", {}},
    {"Prince Edward Island", "CA", {}},
    {"Quebec", "CA", {}},
    {"Saskatchewan", "CA", {}},
    {"Northwest Territories", "CA", {}},
    {"Nunavut", "CA", {}},
    {"Yukon", "CA", {}},
    {"New South Wales", "AU", abbreviations_au_new_south_wales},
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
    {"Normandy", "FR", abbreviations_fr_normandy},
    {"Île-de-France", "FR", {}},
};

using CountryLookup = std::unordered_map<std::string, const CountryEntry*>;
using RegionLookup = std::unordered_map<std::string, std::vector<const RegionEntry*>>;

// Compact key of each country's name and alternates; the first row to claim
// a key keeps it ("Palestine" is an alternate of Israel, which stands first).
CountryLookup build_country_lookup() {
  CountryLookup lookup;
  // The loop variable must stay a reference. The lookup stores its address, which has to be that
  // of the table row and not of a copy that ends with the iteration.
  for (const CountryEntry& country : countries) {
    auto enter = [&](std::string_view name) {
      std::string key = compact_key(name);
      // A spelling that leaves no key is dropped, so the empty key never leads to a country.
      // try_emplace leaves an existing entry alone, which is what makes the first row win;
      // assigning instead would let the last row win.
      if (!key.empty()) lookup.try_emplace(std::move(key), &country);
    };
    // Within one row the order of name and alternates does not matter, since they all point to the
    // same row. Between rows it does: all spellings of one row are entered before the next row
    // gets its turn, so an early alternate beats a later main name.
    enter(country.name);
    for (std::string_view alternate : country.alternates) enter(alternate);
  }
  return lookup;
}

// Maps each key to all regions that use it, unlike the country lookup, because a region spelling
// may belong to several countries. Deciding between them is left to the caller, who gets the rows
// in table order.
RegionLookup build_region_lookup() {
  RegionLookup lookup;
  for (const RegionEntry& region : regions) {
    auto enter = [&](std::string_view name) {
      std::string key = compact_key(name);
      // Must come before the line below, where operator[] would create an entry for the empty key
      // and blank queries would then find regions.
      if (key.empty()) return;
      // operator[] makes an empty list for a new key. The check below finds nothing in it, so the
      // row is added at once and no key is left with an empty list. The key is given away here and
      // not used again.
      std::vector<const RegionEntry*>& rows = lookup[std::move(key)];
      // Keeps a region from being listed twice under one key, as happens when its name and an
      // abbreviation give the same key. Comparing name and country code instead of addresses also
      // merges two table rows that describe the same region.
      const bool listed = std::any_of(rows.begin(), rows.end(), [&](const RegionEntry* row) {
        return row->name == region.name && row->country_code == region.country_code;
      });
      // As in the country lookup, this is the address of a row in the constant table, so it stays
      // valid for the whole run.
      if (!listed) rows.push_back(&region);
    };
    enter(region.name);
    for (std::string_view abbreviation : region.abbreviations) enter(abbreviation);
  }
  return lookup;
}

}  // namespace

// The span views the constant table itself, so it stays valid for the whole run, and the rows come
// in table order.
std::span<const CountryEntry> country_table() { return countries; }

std::span<const RegionEntry> region_table() { return regions; }

// Matches the whole text, never a part of it: "Northern Ireland" gives the United Kingdom and not
// Ireland. Returns nullptr for blank or unknown text; otherwise a pointer into the constant table,
// which the caller must not free.
const CountryEntry* find_country(std::string_view text) {
  // Built by the first call and shared by later ones. The language makes this initialisation safe
  // when several threads arrive at once, and afterwards the map is only read.
  static const CountryLookup lookup = build_country_lookup();
  // Trimming has to come before the dots are removed: in "Spain. " the last character is a space,
  // so the dot loop would stop at once. After the trim it sees "Spain." and leaves "Spain". Only
  // dots at the end go here; those inside "U.S.A" are passed on to compact_key.
  std::string_view name = trim_white_space(text);
  while (!name.empty() && name.back() == '.') name.remove_suffix(1);
  const std::string key = compact_key(name);
  // Covers empty text and text made only of white space or dots, as well as anything else for
  // which compact_key leaves nothing.
  if (key.empty()) return nullptr;
  const auto found = lookup.find(key);
  return found == lookup.end() ? nullptr : found->second;
}

// Returns every region with this spelling, or an empty list. Unlike find_country it does not trim
// or drop final dots itself; the text goes to compact_key as it is.
std::vector<const RegionEntry*> find_regions(std::string_view text) {
  static const RegionLookup lookup = build_region_lookup();
  // An empty key needs no check of its own, because the builder never enters one and the search
  // simply misses.
  const auto found = lookup.find(compact_key(text));
  // The caller gets its own copy of the list, so changing it cannot disturb the shared lookup. The
  // rows it points to are still the constant ones.
  return found == lookup.end() ? std::vector<const RegionEntry*>{} : found->second;
}

// Finds the country a split place names, judged by the last part that is a known country.
// {"Chicago", "Illinois", "USA"} gives the United States at the first step. {"Chicago",
// "Illinois"} gives nullptr, since a region alone is not taken as proof of its country. No parts
// at all also give nullptr.
const CountryEntry* place_parts_country(std::span<const std::string> parts) {
  // Going from the back lets the later part decide when several parts are country names:
  // {"Atlanta", "Georgia", "USA"} stops at "USA" and never looks at "Georgia".
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    const CountryEntry* country = find_country(*part);
    // Blank and unknown parts are skipped, so a trailing remark after the country does not hide
    // it.
    if (country == nullptr) continue;
    // The same text may name a region too. For {"Atlanta", "Georgia"} the country found is GE but
    // the region has code US, so the answer is nullptr instead of a guess, and earlier parts are
    // not tried. For {"London", "England"} both sides say GB and the loop ends without objection.
    // One region of another country is enough to refuse, even if other regions agree.
    for (const RegionEntry* region : find_regions(*part))
      if (region->country_code != country->code) return nullptr;
    return country;
  }
  // No part was a country. Callers cannot tell this from the undecided case above, as both return
  // nullptr.
  return nullptr;
}

}  // namespace qvl::core
