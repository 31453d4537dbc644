// Place resolution: proposals from the gazetteer, row versions, and the
// checked apply. The apply never trusts what the front end sends back: it
// recomputes every proposal under the same tree lock and writes only rows
// that still equal a fresh proposal (or, for a candidate the user picked,
// rows whose values are plausible), taking the stored values it falls back
// on from the fresh proposal rather than from the row.
#include "qvl/store/places/place_resolution.hpp"

#include <cassert>
#include <cmath>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/countries.hpp"
#include "qvl/core/gazetteer_index.hpp"
#include "qvl/core/gazetteer_keys.hpp"
#include "qvl/core/gazetteer_search.hpp"
#include "qvl/core/siphash.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/places/place_resolution_json.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/row_snapshot.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store::places {

namespace {

constexpr std::string_view stale_rows = "Place proposals changed. Preview again before applying.";

// The column numbers follow the SELECT in place_resolution_rows. The jurisdiction flag is not
// stored in the tree; mark_jurisdictions sets it once all places are loaded.
[[nodiscard]] std::expected<ResolutionPlace, StoreError> resolution_place_from_row(const Row& row) {
  ResolutionPlace place;
  QVL_TRY(id, row.get_i64(0));
  QVL_TRY(name, row.get_text(1));
  QVL_TRY(standardized_name, row.get_optional_text(2));
  QVL_TRY(latitude, row.get_optional_f64(3));
  QVL_TRY(longitude, row.get_optional_f64(4));
  QVL_TRY(country_code, row.get_optional_text(5));
  QVL_TRY(verified, row.get_bool(6));
  place.id = id;
  place.name = std::move(name);
  place.current = {std::move(standardized_name), latitude, longitude, std::move(country_code), verified};
  return place;
}

// A failing read leaves the map empty: every version is then the empty
// text, which the apply still compares byte for byte.
PlaceVersions place_versions(TreeDocument& doc) {
  PlaceVersions versions;
  auto rows = rows_as_json(doc, "place", "1", {});
  if (!rows) return versions;
  for (const RowObject& row : *rows) {
    // The version is taken from the full row as JSON, not from the few columns a proposal shows.
    if (auto id = json_row_id(row)) versions[*id] = place_row_version(row);
  }
  return versions;
}

// Copies the label and code out of the gazetteer entry and sets the location, mark and note
// together. The caller decides on verified, since the same kind of entry may be an exact match or
// a mere candidate.
void fill_from(Resolution& proposal, const core::GazetteerPlace& place, bool verified, std::string_view note) {
  proposal.standardized = std::string(place.label);
  proposal.latitude = place.latitude;
  proposal.longitude = place.longitude;
  proposal.country_code = std::string(place.country_code);
  proposal.verified = verified;
  proposal.note = note;
}

// Text of white space alone counts as missing.
bool has_text(const std::optional<std::string>& text) { return text && !core::trim_white_space(*text).empty(); }

// A missing value fails here, so a picked candidate must bring both coordinates.
bool within(const std::optional<double>& value, double limit) {
  return value && std::isfinite(*value) && std::fabs(*value) <= limit;
}

// Tests the form only: "GB" passes, "gb" and "GBR" do not, and an unassigned pair of capitals
// would pass as well.
bool is_country_code(const std::string& code) {
  return code.size() == 2 && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z';
}

// A candidate the user picked can never claim the verified mark, and it needs a name and a full
// pair in range. Its country code may be missing, but one that is given must have the right form.
bool plausible_pick(const Resolution& row) {
  return !row.verified && has_text(row.standardized) && within(row.latitude, 90) && within(row.longitude, 180) &&
         (!row.country_code || is_country_code(*row.country_code));
}

// The coordinates are compared exactly, so they have to come back with the very values that were
// sent. The note and replace_location are not compared, so the user's choice to replace a location
// does not make a row stale.
bool same_proposal(const Resolution& row, const Resolution& fresh) {
  return row.standardized == fresh.standardized && row.latitude == fresh.latitude && row.longitude == fresh.longitude &&
         row.country_code == fresh.country_code && row.verified == fresh.verified;
}

// Tests one returned row against its fresh proposal and records its id in seen. The caller passes
// the same set for the whole batch, which is how repeats are caught.
bool row_passes(const Resolution& row, const ResolutionIndex& fresh, std::unordered_set<std::int64_t>& seen) {
  auto found = fresh.find(row.id);
  if (found == fresh.end()) return false;
  const Resolution& proposal = found->second;
  // Both the name and the version must match, so an edit made after the preview refuses the row
  // even when the proposal would come out the same.
  if (row.original != proposal.original || row.version != proposal.version) return false;
  if (row.online ? !plausible_pick(row) : !same_proposal(row, proposal)) return false;
  // A row with neither a name nor a country code has nothing to write. Unresolved proposals, which
  // carry only a note, end here.
  if (!has_text(row.standardized) && !row.country_code) return false;
  // insert reports false for an id already in the set, so the second row for a place fails.
  return seen.insert(row.id).second;
}

// The part keys of every part after the first of each place's name: the
// jurisdictions the tree writes above its places.
std::unordered_set<std::string> tree_jurisdiction_keys(const std::vector<ResolutionPlace>& places) {
  // "Prague, Bohemia, Austria" adds the keys of Bohemia and Austria but not of Prague, because the
  // loop removes everything up to a comma before it takes a part.
  std::unordered_set<std::string> keys;
  for (const ResolutionPlace& place : places) {
    std::string_view rest(place.name);
    for (std::size_t comma = rest.find(','); comma != std::string_view::npos; comma = rest.find(',')) {
      rest.remove_prefix(comma + 1);
      // After the last comma find returns npos, and substr then takes the rest of the text, so the
      // final part needs no case of its own.
      std::string key = core::spaced_part_key(rest.substr(0, rest.find(',')));
      if (!key.empty()) keys.insert(std::move(key));
    }
  }
  return keys;
}

// Works in two passes, because any place in the list can name the jurisdiction of any other.
// "Bohemia" is marked when some other place reads "Prague, Bohemia".
void mark_jurisdictions(std::vector<ResolutionPlace>& places) {
  const std::unordered_set<std::string> keys = tree_jurisdiction_keys(places);
  for (ResolutionPlace& place : places) {
    // A name with a comma already states what lies above it, so only names that stand alone are
    // marked.
    if (place.name.find(',') != std::string::npos) continue;
    place.jurisdiction = keys.contains(core::spaced_part_key(place.name));
  }
}

}  // namespace

// The member names must agree with those in Describe<CurrentGeography>, because what is written
// here comes back inside the rows to apply.
void write_json(json::Writer& writer, const CurrentGeography& current) {
  writer.begin_object();
  writer.member("standardized_name", current.standardized_name);
  writer.member("latitude", current.latitude);
  writer.member("longitude", current.longitude);
  writer.member("country_code", current.country_code);
  writer.member("locality_verified", current.locality_verified);
  writer.end_object();
}

// Describe<Resolution> reads these members back, so a renamed or dropped one must change in both.
// The nested current object goes through the overload above.
void write_json(json::Writer& writer, const Resolution& row) {
  writer.begin_object();
  writer.member("id", row.id);
  writer.member("original", row.original);
  writer.member("standardized", row.standardized);
  writer.member("latitude", row.latitude);
  writer.member("longitude", row.longitude);
  writer.member("country_code", row.country_code);
  writer.member("verified", row.verified);
  writer.member("note", row.note);
  writer.member("online", row.online);
  writer.member("current", row.current);
  writer.member("version", row.version);
  writer.member("replace_location", row.replace_location);
  writer.end_object();
}

// Hashes the snapshot text of the whole row, so the version also follows members a proposal does
// not show, such as the alternate names.
std::string place_row_version(const nlohmann::json& row) { return core::hash_display_text(snapshot_text(row)); }

// Tries the cases from the surest to the weakest and takes the first that fits: one exact
// locality, a whole country, a division, a single candidate, a country at the end of the name, and
// then notes that propose nothing. Changing the order changes results, since one name can fit
// several cases.
Resolution propose_place_resolution(const core::GazetteerIndex& index, const ResolutionPlace& place,
                                    const PlaceVersions& versions) {
  Resolution proposal;
  proposal.id = place.id;
  proposal.original = place.name;
  proposal.current = place.current;
  // A place without an entry keeps the default version.
  if (auto version = versions.find(place.id); version != versions.end()) proposal.version = version->second;

  const std::vector<core::GazetteerHit> hits = core::gazetteer_match(index, place.name);
  // Points into hits, which lives to the end of the function. With several exact hits it holds the
  // last one, so it is used only when exact_count is 1.
  const core::GazetteerHit* exact = nullptr;
  std::size_t exact_count = 0;
  for (const core::GazetteerHit& hit : hits) {
    if (hit.status != core::MatchStatus::Exact) continue;
    ++exact_count;
    exact = &hit;
  }
  // A name alone that is a country or a division is that area, never a
  // town abroad that shares its name ("England", "Russia"); one that stands
  // for an area and a town alike ("Suffolk"), or that the tree itself uses
  // as a jurisdiction ("Bohemia"), is left to the user.
  const bool names_area = place.jurisdiction || core::names_area(index, place.name);
  // This is the only case that proposes the verified mark. Two exact hits do not qualify, and
  // neither does a name that also stands for an area.
  if (exact_count == 1 && !names_area) {
    fill_from(proposal, *exact->place, true, "Modern locality in bundled gazetteer; historical label retained");
  } else if (const core::CountryEntry* country = core::whole_text_country(place.name)) {
    // A country gets a name and a code but no coordinates, so applying it leaves the stored
    // location as it is.
    proposal.standardized = std::string(country->name);
    proposal.country_code = std::string(country->code);
    proposal.note = "Country recognized; no locality to verify";
  } else if (const core::GazetteerPlace* division = core::whole_text_area(index, place.name)) {
    fill_from(proposal, *division, false, "Division recognized; no locality to verify");
  } else if (hits.size() == 1 && !names_area) {
    // The one hit is not an exact match, or the first case would have taken it, so it is proposed
    // without the mark.
    fill_from(proposal, *hits.front().place, false,
              "Modern candidate only; entered historical locality and jurisdictions remain unverified");
  } else if (const core::CountryEntry* trailing = core::trailing_country(place.name)) {
    // Only the code is proposed and the standardized name stays empty. row_passes still accepts
    // such a row, because it has a country code to write.
    proposal.country_code = std::string(trailing->code);
    proposal.note = "Country recognized only; accepting records the country code, and the locality remains unverified";
  } else if (names_area && !hits.empty()) {
    proposal.note = "This name also stands for a larger area; choose one with Find other candidates";
  } else if (hits.size() >= 2) {
    // Two exact hits for the same name end here, unless the name also ends in a country that was
    // recognized above.
    proposal.note = "Several localities share this name; choose one with Find other candidates";
  } else {
    proposal.note = "Unresolved: no local authority match";
  }
  return proposal;
}

// Loads all places, marks the jurisdictions and only then builds the proposals, because the marks
// depend on every name in the tree and the proposals depend on the marks. The result has one row
// per place, by name without regard to ASCII case and then by id.
std::expected<std::vector<Resolution>, StoreError> place_resolution_rows(TreeDocument& doc,
                                                                         const core::GazetteerIndex& index) {
  QVL_TRY(places, collect_rows<ResolutionPlace>(
                      doc,
                      "SELECT id,name,standardized_name,latitude,longitude,country_code,locality_verified FROM place "
                      "ORDER BY name COLLATE NOCASE, id",
                      {}, resolution_place_from_row));
  mark_jurisdictions(places);
  const PlaceVersions versions = place_versions(doc);
  std::vector<Resolution> proposals;
  proposals.reserve(places.size());
  for (const ResolutionPlace& place : places) proposals.push_back(propose_place_resolution(index, place, versions));
  return proposals;
}

std::expected<std::vector<Resolution>, StoreError> place_resolution_rows(TreeDocument& doc) {
  return place_resolution_rows(doc, core::gazetteer_index());
}

// Should an id occur twice, the later row replaces the earlier one.
ResolutionIndex index_resolution_rows(std::span<const Resolution> rows) {
  ResolutionIndex index;
  for (const Resolution& row : rows) index.insert_or_assign(row.id, row);
  return index;
}

// Writes the rows without checking them. Each row's id must be in fresh and in ids_json, which
// apply_place_resolution sees to through row_passes and its own id list.
std::expected<std::int64_t, StoreError> place_resolution_edit(TreeDocument& doc, std::string_view label,
                                                              std::string_view ids_json,
                                                              std::span<const Resolution> rows,
                                                              const ResolutionIndex& fresh) {
  const std::string ids(ids_json);
  auto scope = [&ids](TreeDocument& d) {
    return snapshot_rows(d, "place", "id IN (SELECT value FROM json_each(?1))", {ids});
  };
  return run_workspace_edit(doc, label, scope, [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
    for (const Resolution& row : rows) {
      auto found = fresh.find(row.id);
      assert(found != fresh.end());
      const CurrentGeography& stored = found->second.current;
      const bool has_pair = row.latitude && row.longitude;
      // The coordinates are taken only as a pair. Without replace_location both stored ones must
      // be empty, so a stored 50.1 with no longitude keeps that value instead of gaining a
      // longitude from another source.
      const bool take_pair = has_pair && (row.replace_location || (!stored.latitude && !stored.longitude));
      // The code is decided apart from the pair, so a place that has coordinates but no code can
      // still gain the code.
      const bool take_code = row.country_code && (row.replace_location || !stored.country_code);
      // A null standardized name keeps the stored one, but the verified mark is always
      // overwritten. Accepting a proposal that recognized only the country therefore clears a mark
      // set earlier.
      QVL_CHECK(execute_sql(
          d,
          "UPDATE place SET standardized_name=COALESCE(?1,standardized_name),locality_verified=?2,"
          "country_code=?3,latitude=?4,longitude=?5 WHERE id=?6",
          {row.standardized, row.verified, take_code ? row.country_code : stored.country_code,
           take_pair ? row.latitude : stored.latitude, take_pair ? row.longitude : stored.longitude, row.id}));
    }
    return static_cast<std::int64_t>(rows.size());
  });
}

// Checks every row before the edit opens, so a single stale, altered or repeated row refuses the
// whole batch and nothing is written.
std::expected<std::int64_t, StoreError> apply_place_resolution(TreeDocument& doc, std::span<const Resolution> rows,
                                                               const core::GazetteerIndex& index) {
  // The proposals are computed anew from the tree and the index given here. The index has to give
  // the same matches as the one used for the preview, or unchanged rows would count as stale.
  QVL_TRY(proposals, place_resolution_rows(doc, index));
  const ResolutionIndex fresh = index_resolution_rows(proposals);
  std::unordered_set<std::int64_t> seen;
  std::vector<std::int64_t> ids;
  for (const Resolution& row : rows) {
    if (!row_passes(row, fresh, seen)) return std::unexpected(StoreError::message(std::string(stale_rows)));
    ids.push_back(row.id);
  }
  return place_resolution_edit(doc, "Resolve All Place Names", nlohmann::json(ids).dump(), rows, fresh);
}

std::expected<std::int64_t, StoreError> apply_place_resolution(TreeDocument& doc, std::span<const Resolution> rows) {
  return apply_place_resolution(doc, rows, core::gazetteer_index());
}

}  // namespace qvl::store::places

namespace qvl::json {

using store::places::CurrentGeography;
using store::places::Resolution;

// The record is built once, on first use, and shared afterwards. Every value but the mark is
// optional, since a place may have no standardized name, location or code.
const Record<CurrentGeography>& Describe<CurrentGeography>::record() {
  static const Record<CurrentGeography> r{"CurrentGeography",
                                          {
                                              optional<&CurrentGeography::standardized_name>("standardized_name"),
                                              optional<&CurrentGeography::latitude>("latitude"),
                                              optional<&CurrentGeography::longitude>("longitude"),
                                              optional<&CurrentGeography::country_code>("country_code"),
                                              required<&CurrentGeography::locality_verified>("locality_verified"),
                                          }};
  return r;
}

// Online and replace_location are the two defaulted members; the id, original name and version are
// required because row_passes identifies and compares a row by them.
const Record<Resolution>& Describe<Resolution>::record() {
  static const Record<Resolution> r{"Resolution",
                                    {
                                        required<&Resolution::id>("id"),
                                        required<&Resolution::original>("original"),
                                        optional<&Resolution::standardized>("standardized"),
                                        optional<&Resolution::latitude>("latitude"),
                                        optional<&Resolution::longitude>("longitude"),
                                        optional<&Resolution::country_code>("country_code"),
                                        required<&Resolution::verified>("verified"),
                                        required<&Resolution::note>("note"),
                                        defaulted<&Resolution::online>("online"),
                                        required<&Resolution::current>("current"),
                                        required<&Resolution::version>("version"),
                                        defaulted<&Resolution::replace_location>("replace_location"),
                                    }};
  return r;
}

}  // namespace qvl::json
