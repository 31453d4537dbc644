// The bridge to the system spell checker and the parts of the spelling
// commands built on it: which languages there are, the suspected
// misspellings of a text as UTF-16 ranges, suggestions, adding a word to the
// user's dictionary, and turning the scan's texts into hits.
//
// The program keeps no dictionary of its own. The checker is reached through
// the SpellService interface, so the rules here (which errors count, which
// ranges are skipped, what a failure gives) hold for any checker: Hunspell
// on Linux (hunspell_checker.hpp) or a scripted one in tests.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/store/tools/spelling_scan.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store::tools {

//! The answer when no checker can be had for the request. It names where
//! the checker works.
inline constexpr std::string_view spell_checker_unavailable_text =
    "Global Spell Check uses the system spell checker, which Quorvel supports on Linux with Hunspell "
    "dictionaries installed.";

//! What a checker proposes for one error. Only GetSuggestions and Replace
//! make a misspelling the user is shown; None and Delete (a repeated word)
//! do not.
enum class CorrectiveAction : std::uint8_t { None, GetSuggestions, Replace, Delete };

//! One error as a checker reports it, in UTF-16 units of the checked text.
struct CheckerError {
  std::uint32_t start = 0;                                     //!< first unit
  std::uint32_t length = 0;                                    //!< units
  CorrectiveAction action = CorrectiveAction::GetSuggestions;  //!< what it proposes
};

//! One language of the system checker.
class SpellChecker {
 public:
  virtual ~SpellChecker() = default;
  //! The errors of the text, in the checker's order; empty when checking
  //! fails.
  virtual std::vector<CheckerError> check(std::u16string_view text) = 0;
  //! Replacements for the word, in the checker's order; empty on failure.
  virtual std::vector<std::string> suggest(std::u16string_view word) = 0;
  //! Adds the word to the user's dictionary of this language; the system's
  //! message with its code on failure.
  [[nodiscard]] virtual std::expected<void, std::string> add(std::u16string_view word) = 0;
};

//! The system's spell-checking service: what it supports and the checker
//! of one language. A checker it hands out lives as long as the service.
class SpellService {
 public:
  virtual ~SpellService() = default;
  //! Whether the service exists at all on this system.
  virtual bool available() = 0;
  //! The language tags (BCP-47, such as "en-US") it offers, in its order.
  virtual std::vector<std::string> supported_languages() = 0;
  //! Whether it offers the language `tag`.
  virtual bool is_supported(std::string_view tag) = 0;
  //! The language tag of the user's locale, when one is set.
  virtual std::optional<std::string> user_locale() = 0;
  //! The checker of language `tag`, or null when there is none.
  virtual SpellChecker* create_checker(std::string_view tag) = 0;
};

//! A suspected misspelling: start and end in UTF-16 units of the text.
struct ErrorRange {
  std::uint32_t start = 0;  //!< first unit
  std::uint32_t end = 0;    //!< one past the last unit

  bool operator==(const ErrorRange&) const = default;
};

//! The answer of the languages command.
struct SpellingStatus {
  bool available = false;              //!< a checker service exists
  std::vector<std::string> languages;  //!< its languages, in its order
  std::optional<std::string> current;  //!< the language used when none is asked for

  bool operator==(const SpellingStatus&) const = default;
};

//! One suspected misspelling of a gathered text.
struct SpellHit {
  SpellField field = SpellField::FactDescription;  //!< the text's field
  std::int64_t id = 0;                             //!< the text's row
  std::uint32_t start = 0;                         //!< UTF-16 units of `text`
  std::uint32_t end = 0;                           //!< one past the last unit
  std::string word;                                //!< the text of the range
  std::string text;                                //!< the whole checked text
  std::string found_in;                            //!< the location sentence
  std::optional<std::int64_t> person_id;           //!< the person to open

  bool operator==(const SpellHit&) const = default;
};

//! Whether the system has a spell-checking service.
bool spell_checker_available(SpellService& service);

//! The checker of `language`, or of the default language when none is
//! given (an empty tag is asked for as it is); null when there is none.
SpellChecker* create_spell_checker(SpellService& service, std::optional<std::string_view> language);

//! The user's locale when supported, else "en-US" when supported, else the
//! service's first language; nothing when it offers none.
std::optional<std::string> default_spell_language(SpellService& service);

//! The misspellings of `text` (UTF-8) that the user is shown, in the
//! checker's order; empty when there is no checker or checking fails.
std::vector<ErrorRange> spelling_errors(SpellService& service, std::string_view text,
                                        std::optional<std::string_view> language);

//! Replacements for the UTF-16 units [start, end) of `text`; empty when
//! the range is not inside the text, there is no checker or it fails.
std::vector<std::string> spelling_suggestions(SpellService& service, std::string_view text, std::uint32_t start,
                                              std::uint32_t end, std::optional<std::string_view> language);

//! Adds `word` to the user's dictionary of `language`; fails with
//! spell_checker_unavailable_text when there is no checker for it, or with
//! the checker's own failure text.
[[nodiscard]] std::expected<void, std::string> add_spelling_word(SpellService& service, std::string_view word,
                                                                 std::optional<std::string_view> language);

//! The answer of the languages command: availability, languages and the
//! default language; no languages and no default without a service.
SpellingStatus spelling_status(SpellService& service);

//! The hits of the gathered texts, text by text in order and each text's
//! errors in the checker's order; a range outside its text is skipped and
//! an unpaired surrogate in a word reads as U+FFFD. No limit applies.
std::vector<SpellHit> spelling_hits(SpellService& service, std::span<const SpellText> texts,
                                    std::optional<std::string_view> language);

//! Writes {"available","languages","current"}.
void write_json(json::Writer& writer, const SpellingStatus& status);

//! Writes {"field","id","start","end","word","text","found_in","person_id"}.
void write_json(json::Writer& writer, const SpellHit& hit);

}  // namespace qvl::store::tools
