// The checks of the Add Person form, in the order the user is told about
// them: names, dates, places, then the order of birth and death.
#include "qvl/store/people/new_person_input.hpp"

#include "qvl/core/date_entry.hpp"
#include "qvl/core/person_name.hpp"
#include "qvl/core/place_text.hpp"
#include "qvl/core/record_codes.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/facts/fact_edits.hpp"

namespace qvl::store {
namespace {

// The two layers keep three outcomes apart: an error text for a date that cannot be read, an empty
// optional when none was given, and the normalized date.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> parse_optional_date(
    const std::optional<std::string>& date) {
  if (!date) return std::nullopt;
  return core::normalize_date_input(*date);
}

}  // namespace

// The parsed parts are joined again in one form, so "Florence" and "Italy" give "Florence, Italy".
// An absent place stays absent; a parse that yields no parts gives an empty text instead.
std::expected<std::optional<std::string>, std::string> parse_optional_place(const std::optional<std::string>& place) {
  if (!place) return std::nullopt;
  auto parts = core::parse_place_input(*place);
  if (!parts) return std::unexpected(parts.error());
  std::string joined;
  for (const std::string& part : *parts) {
    if (!joined.empty()) joined += ", ";
    joined += part;
  }
  return joined;
}

std::expected<core::Sex, std::string> checked_sex(std::string_view letter) {
  const std::string_view trimmed = core::trim_white_space(letter);
  // The size test comes first, so an empty text never has its first character read. " f " passes,
  // while "FM" is refused.
  if (trimmed.size() != 1 || std::string_view("UMFOumfo").find(trimmed[0]) == std::string_view::npos)
    return std::unexpected(std::string("Sex must be one of: U, M, F, O."));
  return core::parse_sex_letter(trimmed);
}

std::expected<NewPerson, std::string> build_new_person(const NewPersonFields& fields) {
  std::string_view given = core::trim_white_space(fields.given);
  std::string_view surname = core::trim_white_space(fields.surname);
  // Checked on the trimmed texts, so a name of white space alone counts as missing.
  if (given.empty() && surname.empty()) return std::unexpected(std::string("Enter at least a given name or a surname"));
  auto sex = checked_sex(fields.sex);
  if (!sex) return std::unexpected(sex.error());
  // Each check returns at once, so the user sees one message at a time, the first in this order.
  auto birth_date = parse_optional_date(fields.birth_date);
  if (!birth_date) return std::unexpected(birth_date.error());
  auto death_date = parse_optional_date(fields.death_date);
  if (!death_date) return std::unexpected(death_date.error());
  auto birth_place = parse_optional_place(fields.birth_place);
  if (!birth_place) return std::unexpected(birth_place.error());
  auto death_place = parse_optional_place(fields.death_place);
  if (!death_place) return std::unexpected(death_place.error());

  NewPerson request;
  request.person.names.push_back(core::new_person_name(given, surname));
  // A blank suffix is left absent, not stored as an empty text.
  if (fields.suffix) {
    std::string_view suffix = core::trim_white_space(*fields.suffix);
    if (!suffix.empty()) request.person.names.back().suffix = std::string(suffix);
  }
  request.person.sex = *sex;
  request.person.is_private = false;
  request.birth_date = std::move(*birth_date);
  request.birth_place = std::move(*birth_place);
  request.death_date = std::move(*death_date);
  request.death_place = std::move(*death_place);
  request.note = fields.note;
  // This check comes last because it reads the dates from the finished request, in their
  // normalized form. Its store error is turned into text, the only error this function returns.
  if (auto order = check_death_not_before_birth(request); !order)
    return std::unexpected(format_store_error(order.error()));
  return request;
}

}  // namespace qvl::store
