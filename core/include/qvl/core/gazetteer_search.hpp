// Gazetteer search: which localities a place text ("Springfield, IL, USA",
// most specific part first) can mean, which division or country it names
// when no locality fits, and which countries a few typed letters begin.
//
// Every candidate is judged against the whole text: exact when the text's
// later parts correspond one to one to the record's label, compatible when
// they do not contradict it, rejected when they do; its score counts the
// later parts that the label confirms. Nothing here fails or changes
// anything: no match is an empty list. The forms without an index use the
// process-wide index over the embedded data (built on first use).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "qvl/core/gazetteer_index.hpp"
#include "qvl/core/gazetteer_place.hpp"

namespace qvl::core {

struct CountryEntry;

//! How a record agrees with a place text.
enum class MatchStatus : std::uint8_t {
  Exact = 0,       //!< every later part corresponds to the label
  Compatible = 1,  //!< no part contradicts the label
  Rejected = 2,    //!< some part contradicts it
};

//! A status with the number of later parts the label confirms (0 when
//! rejected).
struct CandidateScore {
  MatchStatus status = MatchStatus::Rejected;  //!< agreement
  std::int64_t score = 0;                      //!< confirmed later parts
};

//! A locality that a place text can mean.
struct GazetteerHit {
  std::int64_t score = 0;                        //!< confirmed later parts
  MatchStatus status = MatchStatus::Compatible;  //!< never rejected in a result
  const GazetteerPlace* place = nullptr;         //!< a record of the index's place records
};

//! Whether a later part of a place text names the same thing as a label part
//! of a record of the country: same tokens, a known alternate name of the
//! same division, or the same built-in region written another way.
bool part_matches(const GazetteerIndex& index, std::string_view part, std::string_view label_part,
                  std::string_view country_code);
bool part_matches(std::string_view part, std::string_view label_part, std::string_view country_code);

//! Judges the record against the whole place text.
CandidateScore score_gazetteer_candidate(const GazetteerIndex& index, std::string_view text,
                                         const GazetteerPlace& record);
CandidateScore score_gazetteer_candidate(std::string_view text, const GazetteerPlace& record);

//! The localities listed under the first part's key that the text does not
//! contradict: exact ones first, then by score, then in record order; a
//! GeoNames hit within 15 km of a kept seed or Natural Earth hit of the same
//! country (or the reverse) is left out. Empty when none.
std::vector<GazetteerHit> gazetteer_match(const GazetteerIndex& index, std::string_view text);
std::vector<GazetteerHit> gazetteer_match(std::string_view text);

//! At most five divisions, countries or localities that the text names,
//! trying its parts from the first on until one yields candidates; highest
//! score first. Empty when none.
std::vector<GazetteerPlace> gazetteer_search(const GazetteerIndex& index, std::string_view text);
std::vector<GazetteerPlace> gazetteer_search(std::string_view text);

//! The country or first-level division that a text of one non-empty part
//! names as a whole, when exactly one does: "Russia" the country, "England"
//! the division of the United Kingdom (a division is preferred to the
//! country that the same name also stands for). None for a name that stands
//! for areas of two countries ("Georgia"), for a second-level division only
//! ("Suffolk") and for texts of several parts.
const GazetteerPlace* whole_text_area(const GazetteerIndex& index, std::string_view text);
const GazetteerPlace* whole_text_area(std::string_view text);

//! Whether a text of one non-empty part names a country, a built-in region or
//! a division of any level: a locality of the same name is then not the only
//! reading of it.
bool names_area(const GazetteerIndex& index, std::string_view text);
bool names_area(std::string_view text);

//! The country that the whole text names: only for a text of one non-empty
//! part that names no built-in region ("Georgia" is also a state); none
//! otherwise.
const CountryEntry* whole_text_country(std::string_view text);

//! The country that the text's last non-empty part names, unless that part
//! also names a built-in region of another country ("Atlanta, Georgia");
//! none otherwise.
const CountryEntry* trailing_country(std::string_view text);

//! Countries whose name or an alternate begins with the typed letters
//! (folded), then those that contain them, in table order, at most limit.
//! Empty for a text without letters or digits.
std::vector<const CountryEntry*> suggest_countries(std::string_view text, std::size_t limit);

}  // namespace qvl::core
