// Checking what the user typed into the Add Person form and turning it into
// the request that create_person_standalone takes. Nothing here touches a
// tree, so the checks answer before any tree lock is taken.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "qvl/store/people/person_edits.hpp"

namespace qvl::store {

//! The typed Add Person form: names and sex letter as typed, the other
//! fields absent when the form left them out.
struct NewPersonFields {
  std::string given;                       //!< given names as typed
  std::string surname;                     //!< surname as typed
  std::string sex;                         //!< sex letter ("U", "M", "F", …)
  std::optional<std::string> birth_date;   //!< birth date as typed
  std::optional<std::string> birth_place;  //!< birth place as typed
  std::optional<std::string> death_date;   //!< death date as typed
  std::optional<std::string> death_place;  //!< death place as typed
  std::optional<std::string> note;         //!< note text, kept unchanged
  std::optional<std::string> suffix;       //!< name suffix as typed ("Jr.")
};

//! A typed place in its normal form: its parts joined by ", ". An absent
//! place stays absent; a present one (also an empty one) that the place
//! rules refuse fails with their message.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> parse_optional_place(
    const std::optional<std::string>& place);

//! The sex of a sex letter the person screens offer: U, M, F or O (letter
//! case and surrounding blanks ignored). Any other text fails with "Sex must
//! be one of: U, M, F, O.".
[[nodiscard]] std::expected<core::Sex, std::string> checked_sex(std::string_view letter);

//! The checked Add Person request: one name from the trimmed given name and
//! surname (with the trimmed suffix, when one is not blank), the sex from its letter (refused as `checked_sex`
//! refuses), not private, dates in their display form, places normalized, the note unchanged. Fails with "Enter at
//! least a given name or a surname" when both names are blank, else with the first refused date or place (birth date,
//! death date, birth place, death place), else with the date-order message when the death precedes the birth.
[[nodiscard]] std::expected<NewPerson, std::string> build_new_person(const NewPersonFields& fields);

}  // namespace qvl::store
