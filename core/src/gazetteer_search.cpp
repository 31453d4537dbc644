// Gazetteer search and scoring. A place text is split into parts at its
// commas; the first part must name the record, and each later part is held
// against the middle parts of the record's label (between its name and its
// country), against the built-in regions and against the country tables.
//
// The text's side of the comparison (its parts, their tokens and regions)
// is worked out once per text and reused for every candidate.
#include "qvl/core/gazetteer_search.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "qvl/core/countries.hpp"
#include "qvl/core/gazetteer_fold.hpp"
#include "qvl/core/gazetteer_keys.hpp"
#include "qvl/core/unicode.hpp"

namespace qvl::core {

namespace {

using Tokens = std::vector<std::string>;

// The text split at every comma, each part trimmed; empty parts kept.
std::vector<std::string_view> all_parts(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  while (true) {
    std::size_t comma = text.find(',', pos);
    parts.push_back(
        trim_white_space(text.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos)));
    // Tested after the push, so the text behind the last comma counts even when empty: "Paris,"
    // gives "Paris" and an empty part, and an empty text gives one empty part.
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  return parts;
}

std::vector<std::string_view> non_empty_parts(std::string_view text) {
  std::vector<std::string_view> parts = all_parts(text);
  std::erase_if(parts, [](std::string_view part) { return part.empty(); });
  return parts;
}

std::string join_parts(std::span<const std::string_view> parts) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += ", ";
    text += parts[i];
  }
  return text;
}

// The first region of the list that belongs to the country, if any.
const RegionEntry* region_of_country(const std::vector<const RegionEntry*>& regions, std::string_view code) {
  for (const RegionEntry* region : regions) {
    if (region->country_code == code) return region;
  }
  return nullptr;
}

// One part of a text or a label, with what the comparisons need of it.
struct Part {
  std::string_view text;                    // trimmed
  Tokens part_tokens;                       // place_part_tokens
  std::vector<const RegionEntry*> regions;  // find_regions
};

Part make_part(std::string_view text) { return {text, place_part_tokens(text), find_regions(text)}; }

// part_matches over prepared parts.
bool parts_match(const GazetteerIndex& index, const Part& q, const Part& l, std::string_view code) {
  // Token equality already ignores case, the folded accents and a closing "co", "county" or
  // "parish" that follows another word, so "Kent County" equals "Kent".
  if (q.part_tokens == l.part_tokens) return true;
  // Aliases work in one direction: q may be an alias of l, but not the reverse. Both token lists
  // are joined by single spaces because the index builder files aliases and targets in that form,
  // through spaced_part_key; another separator would miss every alias of more than one word.
  if (index.country_record(code)) {
    std::string alias;
    for (const auto& token : q.part_tokens) {
      if (!alias.empty()) alias += ' ';
      alias += token;
    }
    std::string target;
    for (const auto& token : l.part_tokens) {
      if (!target.empty()) target += ' ';
      target += token;
    }
    for (const auto& known : index.division_alias_targets(code, alias)) {
      if (known == target) return true;
    }
  }
  // Last resort: two different spellings still match when both name the same built-in region of
  // this country. Regions of other countries are passed over.
  const RegionEntry* rq = region_of_country(q.regions, code);
  if (rq == nullptr) return false;
  const RegionEntry* rl = region_of_country(l.regions, code);
  return rl != nullptr && rq->name == rl->name;
}

// The place text's side of scoring, worked out once.
struct PreparedText {
  std::vector<Part> parts;                // the non-empty parts
  Tokens first_tokens;                    // fold_name_tokens of the first part
  const CountryEntry* country = nullptr;  // find_country of the last part
  std::string last_compact;               // compact key of the last part
};

// Does the folding and table lookups for the text once, so that gazetteer_match can score many
// records against one result. A text without any non-empty part gives an empty parts list, which
// score_prepared rejects.
PreparedText prepare(std::string_view text) {
  PreparedText prepared;
  for (std::string_view part : non_empty_parts(text)) prepared.parts.push_back(make_part(part));
  if (prepared.parts.empty()) return prepared;
  // Uses the full folding rather than place_part_tokens, so a first part "Orange County" keeps its
  // "county" and does not name a record called "Orange".
  prepared.first_tokens = fold_name_tokens(prepared.parts.front().text);
  // With a single part, that part is the place name itself, so it is not read as a country.
  if (prepared.parts.size() > 1) {
    prepared.country = find_country(prepared.parts.back().text);
    prepared.last_compact = compact_key(prepared.parts.back().text);
  }
  return prepared;
}

// Compares whole token lists, first with the name in the label and then with each alternate, so
// "York" does not name a record "New York".
bool names_record(const Tokens& tokens, const GazetteerPlace& record) {
  if (fold_name_tokens(gazetteer_place_name(record)) == tokens) return true;
  std::string_view list = record.alternates;
  std::size_t pos = 0;
  while (pos <= list.size()) {
    std::size_t bar = list.find('|', pos);
    std::string_view alternate =
        trim_white_space(list.substr(pos, bar == std::string_view::npos ? std::string_view::npos : bar - pos));
    if (!alternate.empty() && fold_name_tokens(alternate) == tokens) return true;
    if (bar == std::string_view::npos) break;
    pos = bar + 1;
  }
  return false;
}

// Rejects the record when its name differs or a later part contradicts it; otherwise the score
// counts the later parts confirmed by the label's middle. For the label "Springfield, Sangamon,
// Illinois, United States", the text "Springfield, Illinois" scores 1 and is Compatible because
// Sangamon is left out, while "Springfield, Sangamon, Illinois" scores 2 and is Exact.
CandidateScore score_prepared(const GazetteerIndex& index, const PreparedText& text, const GazetteerPlace& record) {
  const CandidateScore rejected{MatchStatus::Rejected, 0};
  const std::size_t n = text.parts.size();
  if (n == 0 || text.first_tokens.empty()) return rejected;
  std::vector<std::string_view> label = all_parts(record.label);
  const std::size_t m = label.size();
  // A label needs at least a name and a country. The check also keeps m - 2 below from wrapping
  // around.
  if (m < 2) return rejected;
  if (!names_record(text.first_tokens, record)) return rejected;
  // A bare name fits each record that bears it, so it stays Compatible even when the label has no
  // middle part.
  if (n == 1) return {MatchStatus::Compatible, 0};

  const std::string_view code = record.country_code;
  std::vector<Part> middle;
  // Skips the name at index 0 and the country at m - 1; a label of two parts leaves the list
  // empty.
  for (std::size_t j = 1; j + 1 < m; ++j) middle.push_back(make_part(label[j]));
  auto matches_middle = [&](const Part& q) {
    return std::any_of(middle.begin(), middle.end(), [&](const Part& p) { return parts_match(index, q, p, code); });
  };

  const Part& last = text.parts.back();
  const CountryEntry* country = text.country;
  const bool exact_country_name =
      country != nullptr && country->code == code && compact_key(country->name) == text.last_compact;

  std::vector<bool> confirmed(n, false);
  std::int64_t score = 0;
  for (std::size_t i = 1; i < n; ++i) {
    confirmed[i] = matches_middle(text.parts[i]);
    if (confirmed[i]) ++score;
  }
  const bool last_confirmed = confirmed[n - 1];
  // When a division shares its country's name, the last part is read as the country and earns no
  // point. For the label "X, Y, Y" with country Y, the text "X, Y" gets 1 - 1 = 0.
  if (exact_country_name && last_confirmed) --score;

  // The record's region: the middle part nearest the country that names a
  // built-in region of the record's country.
  const RegionEntry* record_region = nullptr;
  // The condition tests j before decrementing it, so the body sees size - 1 down to 0 and an empty
  // list skips the loop.
  for (std::size_t j = middle.size(); j-- > 0 && record_region == nullptr;) {
    record_region = region_of_country(middle[j].regions, code);
  }

  // Looks for contradictions among the unconfirmed parts. A part that names no built-in region is
  // tolerated and merely earns no point; one that does name regions must agree with the record, or
  // the record is rejected.
  for (std::size_t i = 1; i < n; ++i) {
    if (confirmed[i]) continue;
    const Part& q = text.parts[i];
    if (q.regions.empty()) continue;
    bool fine = false;
    for (const RegionEntry* region : q.regions) {
      if (region->country_code != code) continue;
      // A region of the right country cannot contradict a record whose own region is unknown.
      if (record_region == nullptr || region->name == record_region->name) fine = true;
    }
    // The last part may be a country's name that is also a region elsewhere, as with Georgia. It
    // still passes if it names the record's country and that country has no region so called.
    if (!fine && i == n - 1) {
      const CountryEntry* named = find_country(q.text);
      fine = named != nullptr && named->code == code && region_of_country(q.regions, code) == nullptr;
    }
    if (!fine) return rejected;
  }

  // Index of the text's last division part, left empty when the ending cannot be placed. The name
  // sits at index 0 in both text and label, so k equal to m - 2 means that both give the same
  // number of divisions.
  std::optional<std::size_t> k;
  if (last_confirmed && !exact_country_name) {
    // The text ends in a division and gives no country.
    k = n - 1;
  } else if (region_of_country(last.regions, code) != nullptr) {
    // The ending is a region of the record's country that the label did not confirm. It is taken
    // for the country only if it also names that country; otherwise k stays empty and the result
    // cannot be Exact.
    if (country != nullptr && country->code == code) k = n - 2;
  } else if (country != nullptr) {
    // The text ends in a country, so its last division is one place earlier. A different country
    // rules the record out here, even if the region test above let the part through.
    if (country->code != code) return rejected;
    k = n - 2;
  }
  MatchStatus status = MatchStatus::Compatible;
  if (k && *k == m - 2) {
    status = MatchStatus::Exact;
    // Equal counts are not enough: each division must also match its counterpart in order. Since k
    // equals m - 2 and is below n, the index 1 + i stays inside the text's parts. With no middle
    // parts the loop does not run and "name, country" is Exact.
    for (std::size_t i = 0; i + 2 < m; ++i) {
      if (!parts_match(index, text.parts[1 + i], middle[i], code)) {
        status = MatchStatus::Compatible;
        break;
      }
    }
  }
  return {status, score};
}

double haversine_km(const GazetteerPlace& a, const GazetteerPlace& b) {
  constexpr double radians = 0.017453292519943295;
  double phi1 = a.latitude * radians;
  double phi2 = b.latitude * radians;
  double dphi = std::sin((phi1 - phi2) / 2);
  double dlambda = std::sin((a.longitude * radians - b.longitude * radians) / 2);
  return 12742.0 * std::asin(std::sqrt(dphi * dphi + std::cos(phi1) * std::cos(phi2) * dlambda * dlambda));
}

// Compact keys of every country's name and alternates, in table order.
struct CountryKeys {
  const CountryEntry* country;    // the table row
  std::vector<std::string> keys;  // name first, then alternates
};

// Built on the first call and shared afterwards. The rows keep pointers into country_table(), so
// that table has to stay in place.
const std::vector<CountryKeys>& country_keys() {
  static const std::vector<CountryKeys> table = [] {
    std::vector<CountryKeys> rows;
    for (const CountryEntry& country : country_table()) {
      CountryKeys row{&country, {compact_key(country.name)}};
      for (const auto& alternate : country.alternates) row.keys.push_back(compact_key(alternate));
      rows.push_back(std::move(row));
    }
    return rows;
  }();
  return table;
}

}  // namespace

bool part_matches(const GazetteerIndex& index, std::string_view part, std::string_view label_part,
                  std::string_view country_code) {
  return parts_match(index, make_part(trim_white_space(part)), make_part(trim_white_space(label_part)), country_code);
}

bool part_matches(std::string_view part, std::string_view label_part, std::string_view country_code) {
  return part_matches(gazetteer_index(), part, label_part, country_code);
}

CandidateScore score_gazetteer_candidate(const GazetteerIndex& index, std::string_view text,
                                         const GazetteerPlace& record) {
  return score_prepared(index, prepare(text), record);
}

CandidateScore score_gazetteer_candidate(std::string_view text, const GazetteerPlace& record) {
  return score_gazetteer_candidate(gazetteer_index(), text, record);
}

// Finds the records filed under the first part's key, scores each, ranks them and then thins out
// near-identical places. The hits point into index.place_records, so the index must outlive them.
std::vector<GazetteerHit> gazetteer_match(const GazetteerIndex& index, std::string_view text) {
  std::vector<GazetteerHit> hits;
  PreparedText prepared = prepare(text);
  if (prepared.parts.empty()) return hits;
  for (std::uint32_t record : index.places_under(spaced_key(prepared.parts.front().text))) {
    const GazetteerPlace& place = index.place_records[record];
    CandidateScore judged = score_prepared(index, prepared, place);
    if (judged.status != MatchStatus::Rejected) hits.push_back({judged.score, judged.status, &place});
  }
  // Record numbers follow from the places' positions in the list.
  std::sort(hits.begin(), hits.end(), [](const GazetteerHit& a, const GazetteerHit& b) {
    // The declaration order of MatchStatus decides which status leads; reordering its values would
    // change the ranking.
    if (a.status != b.status) return a.status < b.status;
    if (a.score != b.score) return a.score > b.score;
    // std::sort is not stable, so this last tie-break is what makes the order of equal hits
    // repeatable: the earlier record wins.
    return a.place < b.place;
  });

  // Records before this point are the seed places and the Natural Earth rows; from here on they
  // come from GeoNames. The address comparison works because each hit points into this one vector.
  const GazetteerPlace* geonames_start = index.place_records.data() + index.natural_earth_count;
  std::vector<GazetteerHit> kept;
  for (const GazetteerHit& hit : hits) {
    bool hit_geonames = hit.place >= geonames_start;
    // A hit is dropped only if a better-ranked one from the other side of that boundary lies in
    // the same country within 15 km. Two GeoNames hits 1 km apart both stay.
    bool duplicate = std::any_of(kept.begin(), kept.end(), [&](const GazetteerHit& other) {
      return (other.place >= geonames_start) != hit_geonames && other.place->country_code == hit.place->country_code &&
             haversine_km(*other.place, *hit.place) < 15.0;
    });
    if (!duplicate) kept.push_back(hit);
  }
  return kept;
}

std::vector<GazetteerHit> gazetteer_match(std::string_view text) { return gazetteer_match(gazetteer_index(), text); }

// Tries each part in turn as the start of the place, with the parts after it as context, and
// answers from the first start that yields a candidate. Leading parts that lead nowhere, such as a
// street, are thereby skipped: "12 Main Street, Springfield, Illinois" can be answered from
// "Springfield, Illinois".
std::vector<GazetteerPlace> gazetteer_search(const GazetteerIndex& index, std::string_view text) {
  struct Candidate {
    const GazetteerPlace* place;  // area or place record
    std::int64_t score;           // from scoring
    std::int64_t area;            // area record number, -1 for a place record
  };
  std::vector<std::string_view> parts = non_empty_parts(text);
  const std::size_t n = parts.size();
  for (std::size_t u = 0; u < n; ++u) {
    std::string first_key = spaced_part_key(parts[u]);
    std::vector<std::string> keys{first_key};
    for (const RegionEntry* region : find_regions(parts[u])) keys.push_back(spaced_part_key(region->name));
    for (const auto& target : index.division_alias_targets_any(first_key)) keys.push_back(target);
    // std::unique removes only neighbouring repeats, hence the sort. The same key can come from
    // the part itself, a region and an alias.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

    std::span<const std::string_view> rest(parts.begin() + static_cast<std::ptrdiff_t>(u) + 1, parts.end());
    std::vector<Candidate> candidates;
    for (const auto& key : keys) {
      for (std::uint32_t number : index.areas_under(key)) {
        // One area can be reached through several keys but should be listed once.
        bool known = std::any_of(candidates.begin(), candidates.end(),
                                 [&](const Candidate& c) { return c.area == static_cast<std::int64_t>(number); });
        if (known) continue;
        const GazetteerPlace& area = index.area_records[number];
        // The probe begins with the area's own name instead of the user's part. An area found
        // through an alias or region name would otherwise fail the name check in scoring, as the
        // builder gives area records no alternates.
        std::string probe(gazetteer_place_name(area));
        for (std::string_view part : rest) {
          probe += ", ";
          probe += part;
        }
        CandidateScore judged = score_gazetteer_candidate(index, probe, area);
        if (judged.status != MatchStatus::Rejected) candidates.push_back({&area, judged.score, number});
      }
    }

    // Only the last part can be the country. Its record is added with score 0 unless an area in
    // that country was already found, so a division of the same name takes precedence over the
    // country as a whole.
    const CountryEntry* country = u + 1 == n ? find_country(parts[u]) : nullptr;
    if (country != nullptr) {
      auto record = index.country_record(country->code);
      bool covered = std::any_of(candidates.begin(), candidates.end(),
                                 [&](const Candidate& c) { return c.place->country_code == country->code; });
      if (record && !covered) candidates.push_back({&index.area_records[*record], 0, *record});
    } else if (u > 0) {
      for (const GazetteerHit& hit : gazetteer_match(index, join_parts(std::span(parts).subspan(u)))) {
        candidates.push_back({hit.place, hit.score, -1});
      }
    }

    if (!candidates.empty()) {
      // The stable sort keeps areas ahead of places on equal scores, because they were added
      // first. At most five records are returned, as copies.
      std::stable_sort(candidates.begin(), candidates.end(),
                       [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
      std::vector<GazetteerPlace> found;
      for (std::size_t i = 0; i < candidates.size() && i < 5; ++i) found.push_back(*candidates[i].place);
      return found;
    }
  }
  return {};
}

std::vector<GazetteerPlace> gazetteer_search(std::string_view text) {
  return gazetteer_search(gazetteer_index(), text);
}

// Resolves a text of one part to a first-level division or a country, and gives null when the name
// is ambiguous. The result points into the index.
const GazetteerPlace* whole_text_area(const GazetteerIndex& index, std::string_view text) {
  std::vector<std::string_view> parts = non_empty_parts(text);
  if (parts.size() != 1) return nullptr;
  std::vector<std::string> keys{spaced_part_key(parts.front())};
  for (const RegionEntry* region : find_regions(parts.front())) keys.push_back(spaced_part_key(region->name));
  const GazetteerPlace* division = nullptr;
  for (const std::string& key : keys) {
    for (std::uint32_t number : index.areas_under(key)) {
      // Second-level divisions are numbered from first_level_count on and do not count here.
      if (number >= index.first_level_count) continue;
      const GazetteerPlace* found = &index.area_records[number];
      // Reaching the same division through two keys is fine; two different divisions make the name
      // ambiguous, whatever country it might also name.
      if (division != nullptr && division != found) return nullptr;
      division = found;
    }
  }
  const CountryEntry* country = find_country(parts.front());
  const GazetteerPlace* country_area = nullptr;
  if (country != nullptr) {
    if (auto record = index.country_record(country->code)) country_area = &index.area_records[*record];
  }
  if (division == nullptr) return country_area;
  // A name that means a division in one country and also another country is left undecided. Within
  // one country the division wins.
  if (country_area != nullptr && country_area->country_code != division->country_code) return nullptr;
  return division;
}

const GazetteerPlace* whole_text_area(std::string_view text) { return whole_text_area(gazetteer_index(), text); }

// Broader than whole_text_area: second-level divisions count, and an ambiguous name is still a
// yes.
bool names_area(const GazetteerIndex& index, std::string_view text) {
  std::vector<std::string_view> parts = non_empty_parts(text);
  if (parts.size() != 1) return false;
  return find_country(parts.front()) != nullptr || !find_regions(parts.front()).empty() ||
         !index.areas_under(spaced_part_key(parts.front())).empty();
}

bool names_area(std::string_view text) { return names_area(gazetteer_index(), text); }

const CountryEntry* whole_text_country(std::string_view text) {
  std::vector<std::string_view> parts = non_empty_parts(text);
  // A name that is also a built-in region gives null, whichever country the region belongs to.
  if (parts.size() != 1 || !find_regions(parts.front()).empty()) return nullptr;
  return find_country(parts.front());
}

const CountryEntry* trailing_country(std::string_view text) {
  std::vector<std::string_view> parts = non_empty_parts(text);
  if (parts.empty()) return nullptr;
  const CountryEntry* country = find_country(parts.back());
  if (country == nullptr) return nullptr;
  // Less strict than whole_text_country: a region of the same name is accepted if it lies in that
  // very country. A region of another country leaves the ending ambiguous.
  for (const RegionEntry* region : find_regions(parts.back())) {
    if (region->country_code != country->code) return nullptr;
  }
  return country;
}

std::vector<const CountryEntry*> suggest_countries(std::string_view text, std::size_t limit) {
  std::string q = compact_key(text);
  // An empty key is a prefix of every key and would suggest the whole table.
  if (q.empty()) return {};
  std::vector<const CountryEntry*> starting;
  std::vector<const CountryEntry*> containing;
  // Each country goes into at most one list, and both lists keep table order. Compact keys have no
  // spaces, so "unitedk" finds "United Kingdom".
  for (const CountryKeys& row : country_keys()) {
    bool starts =
        std::any_of(row.keys.begin(), row.keys.end(), [&](const std::string& key) { return key.starts_with(q); });
    if (starts) {
      starting.push_back(row.country);
    } else if (std::any_of(row.keys.begin(), row.keys.end(), [&](const std::string& key) {
                 return key.size() > q.size() && key.find(q) != std::string::npos;
               })) {
      containing.push_back(row.country);
    }
  }
  // The limit applies after joining, so countries that merely contain the text fill whatever room
  // the prefix matches leave.
  starting.insert(starting.end(), containing.begin(), containing.end());
  if (starting.size() > limit) starting.resize(limit);
  return starting;
}

}  // namespace qvl::core
