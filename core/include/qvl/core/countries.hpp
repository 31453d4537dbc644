// The gazetteer's country table (196 countries with their ISO 3166-1 codes
// and alternate and historic names) and its built-in region tables (the
// first-level divisions of the United States, Canada, Australia, the United
// Kingdom and France), with the lookups by folded name. The tables are
// program constants in a fixed order: where two rows share a folded name,
// the earlier one wins.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::core {

//! One country of the table.
struct CountryEntry {
  std::string_view name;                         //!< English name, as labels write it
  std::string_view code;                         //!< ISO 3166-1 alpha-2, upper case
  std::span<const std::string_view> alternates;  //!< other and historic names, possibly none
};

//! One built-in first-level division.
struct RegionEntry {
  std::string_view name;                            //!< the division's name, as labels write it
  std::string_view country_code;                    //!< ISO code of its country
  std::span<const std::string_view> abbreviations;  //!< short forms ("NY", "Calif"), possibly none
};

//! The 196 countries in table order.
std::span<const CountryEntry> country_table();

//! The 78 built-in regions: the United States, Canada, Australia, the United
//! Kingdom and France in this order, each in its own row order.
std::span<const RegionEntry> region_table();

//! The country whose name or alternate name has the same compact folded key
//! as the text (trimmed, trailing full stops removed); none when the key is
//! empty or names no country. A code is a name only where a row lists it
//! among its alternates ("US", "UK").
const CountryEntry* find_country(std::string_view text);

//! The regions whose name or abbreviation has the same compact folded key as
//! the text, in table order; empty when none.
std::vector<const RegionEntry*> find_regions(std::string_view text);

//! The country a place's parts name: the first part from the last one
//! backwards that names a country, unless that part also names a built-in
//! region of another country ("Atlanta, Georgia" may be in the state);
//! none then, and none when no part names a country.
const CountryEntry* place_parts_country(std::span<const std::string> parts);

}  // namespace qvl::core
