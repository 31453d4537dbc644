// The offline gazetteer index: the seed places and the two locality texts
// read once into place records (localities) and area records (divisions and
// countries), with hash lookups from folded name keys to record numbers.
//
// The process-wide index over the embedded data is built on first use by
// whichever thread needs it first; other threads wait for that build. After
// it, the index is never changed and is read by any thread without locks.
// Indexes built from other texts (tests) point into those texts, which must
// outlive them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qvl/core/gazetteer_key_table.hpp"
#include "qvl/core/gazetteer_place.hpp"

namespace qvl::core {

//! Record numbers listed under one key, ascending for place keys and in
//! record order for area keys.
using GazetteerRecordList = std::span<const std::uint32_t>;

//! The gazetteer built from the seed places and the two texts; read-only.
class GazetteerIndex {
 public:
  //! Localities: seed places, then Natural Earth rows, then GeoNames rows.
  std::vector<GazetteerPlace> place_records;
  //! Seed and Natural Earth records; a record number at or above it is a
  //! GeoNames record.
  std::size_t natural_earth_count = 0;
  //! First-level divisions, then second-level divisions, then countries.
  std::vector<GazetteerPlace> area_records;
  //! The first-level divisions among the area records: a record number
  //! below it is a first-level division.
  std::size_t first_level_count = 0;

  //! Place records whose name or an alternate has the spaced key (tokens
  //! joined by one space); empty when none.
  GazetteerRecordList places_under(std::string_view spaced_key) const;

  //! Area records whose division name has the spaced part key; empty when
  //! none. Country records are listed under no key.
  GazetteerRecordList areas_under(std::string_view spaced_part_key) const;

  //! The area record of the country with the code, if any place has it.
  std::optional<std::uint32_t> country_record(std::string_view code) const;

  //! The spaced part keys of the divisions of the country that have an
  //! alternate name with the given spaced part key; empty when none.
  std::span<const std::string> division_alias_targets(std::string_view code, std::string_view alias_key) const;

  //! The same across all countries, each key once, in first-seen order.
  std::span<const std::string> division_alias_targets_any(std::string_view alias_key) const;

  //! Where one key's records stand in a flat record list.
  struct Range {
    std::uint32_t begin = 0;  //!< first entry
    std::uint32_t count = 0;  //!< number of entries
  };

 private:
  friend class GazetteerIndexBuilder;

  GazetteerKeyTable place_keys_;                                         // spaced keys; texts in key_storage_
  std::vector<Range> place_ranges_;                                      // by key number, into place_key_records_
  std::vector<std::uint32_t> place_key_records_;                         // all place lists, one after another
  GazetteerKeyTable area_keys_;                                          // spaced part keys; texts in key_storage_
  std::vector<Range> area_ranges_;                                       // by key number, into area_key_records_
  std::vector<std::uint32_t> area_key_records_;                          // all area lists, one after another
  std::unordered_map<std::string_view, std::uint32_t> country_records_;  // code (table text) to area record
  std::unordered_map<std::string, std::vector<std::string>> division_aliases_;  // code TAB alias key
  std::unordered_map<std::string, std::vector<std::string>> aliases_any_;       // alias key alone
  std::vector<std::unique_ptr<char[]>> key_storage_;                            // texts of the keys, never moved
  std::vector<std::unique_ptr<char[]>> label_storage_;                          // composed labels, never moved
};

//! Builds an index from the seed places and the given texts, read by the
//! rules of the locality data (malformed lines are skipped). Cannot fail.
//! The texts must outlive the index.
GazetteerIndex build_gazetteer_index(std::string_view natural_earth, std::string_view geonames);

//! Builds a new index from the seed places and the embedded texts.
GazetteerIndex build_gazetteer_index();

//! The process-wide index over the embedded data, built on first use.
const GazetteerIndex& gazetteer_index();

}  // namespace qvl::core
