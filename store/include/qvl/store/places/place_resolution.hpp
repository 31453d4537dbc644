// Place resolution: for every place of a tree, a proposal of standardized
// modern geography from the offline gazetteer (a standardized name,
// coordinates, a country code, a verified flag and a note on how far the
// proposal goes), and the apply that writes the rows the user accepted as
// one step "Resolve All Place Names".
//
// Proposals are never stored. Each carries the version of its place row (a
// fingerprint of the whole row), and the apply computes the proposals again
// and refuses the whole batch when any row no longer matches, so a place
// changed between preview and apply is never overwritten. The entered place
// name is never written, nor `updated_at`.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "qvl/store/db/store_error.hpp"

namespace qvl::core {
class GazetteerIndex;
}  // namespace qvl::core

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::places {

//! The geography a place has stored.
struct CurrentGeography {
  std::optional<std::string> standardized_name;  //!< `standardized_name`
  std::optional<double> latitude;                //!< degrees
  std::optional<double> longitude;               //!< degrees
  std::optional<std::string> country_code;       //!< `country_code`
  bool locality_verified = false;                //!< `locality_verified` not 0

  bool operator==(const CurrentGeography&) const = default;
};

//! One proposal, and the row an apply takes back.
struct Resolution {
  std::int64_t id = 0;                      //!< the place
  std::string original;                     //!< the place's name when proposed
  std::optional<std::string> standardized;  //!< proposed standardized name
  std::optional<double> latitude;           //!< proposed latitude
  std::optional<double> longitude;          //!< proposed longitude
  std::optional<std::string> country_code;  //!< proposed country code
  bool verified = false;                    //!< a unique exact gazetteer match
  std::string note;                         //!< how far the proposal goes
  bool online = false;                      //!< values from a candidate the user picked
  CurrentGeography current;                 //!< the place's stored geography
  std::string version;                      //!< the place row's version, or empty
  bool replace_location = false;            //!< may overwrite stored coordinates and country code

  bool operator==(const Resolution&) const = default;
};

//! Writes the members of CurrentGeography in declaration order.
void write_json(json::Writer& writer, const CurrentGeography& current);
//! Writes the members of Resolution in declaration order.
void write_json(json::Writer& writer, const Resolution& row);

//! A place as the proposals read it.
struct ResolutionPlace {
  std::int64_t id = 0;        //!< the place
  std::string name;           //!< its entered text
  CurrentGeography current;   //!< its stored geography
  bool jurisdiction = false;  //!< a single name the tree also uses above other places ("Prague, Bohemia")
};

//! Place id to row version.
using PlaceVersions = std::unordered_map<std::int64_t, std::string>;

//! Place id to fresh proposal.
using ResolutionIndex = std::unordered_map<std::int64_t, Resolution>;

//! The version of a place row read as the history snapshots read rows: the
//! fingerprint (core::hash_display_text) of its compact JSON object.
std::string place_row_version(const nlohmann::json& row);

//! The proposal for one place from the gazetteer's hits of its name and,
//! without a locality, the country it names; its version from `versions`
//! (the empty text when the place has none).
Resolution propose_place_resolution(const core::GazetteerIndex& index, const ResolutionPlace& place,
                                    const PlaceVersions& versions);

//! The proposals for all places, ordered by name (NOCASE), then id. A
//! failing read of the places is the error; a failing read of the versions
//! leaves every version empty. The form without an index uses the
//! process-wide gazetteer.
[[nodiscard]] std::expected<std::vector<Resolution>, StoreError> place_resolution_rows(
    TreeDocument& doc, const core::GazetteerIndex& index);
[[nodiscard]] std::expected<std::vector<Resolution>, StoreError> place_resolution_rows(TreeDocument& doc);

//! The rows by id (a later row of an id wins).
ResolutionIndex index_resolution_rows(std::span<const Resolution> rows);

//! Writes the accepted rows in order under `label`, scoped to the places
//! of `ids_json` (a JSON array text): the standardized name when given, the
//! verified flag, and the coordinates and country code only where the row
//! may replace them or the fresh proposal's stored values lack them. Every
//! row's id must be in `fresh`. Answers the number of rows; an SQLite
//! failure rolls the whole edit back.
[[nodiscard]] std::expected<std::int64_t, StoreError> place_resolution_edit(TreeDocument& doc, std::string_view label,
                                                                            std::string_view ids_json,
                                                                            std::span<const Resolution> rows,
                                                                            const ResolutionIndex& fresh);

//! Checks the rows against fresh proposals and writes them as one step
//! "Resolve All Place Names"; answers the number of rows. A stale, altered
//! or repeated row, or one with nothing to write, fails the whole batch
//! with "Place proposals changed. Preview again before applying.". The
//! form without an index uses the process-wide gazetteer.
[[nodiscard]] std::expected<std::int64_t, StoreError> apply_place_resolution(TreeDocument& doc,
                                                                             std::span<const Resolution> rows,
                                                                             const core::GazetteerIndex& index);
[[nodiscard]] std::expected<std::int64_t, StoreError> apply_place_resolution(TreeDocument& doc,
                                                                             std::span<const Resolution> rows);

}  // namespace qvl::store::places
