// The spelling bridge's rules over any SpellService. A failing checker call
// never fails a command: a text it cannot check has no hits, a word it
// cannot suggest for has no suggestions. Only adding a word reports a
// failure, because the user asked for a lasting change.
#include "qvl/store/tools/spell_checker.hpp"

#include "qvl/core/unicode.hpp"
#include "qvl/core/utf16.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::store::tools {

namespace {

// Tried only after the user's locale and its language have found no match, and even then
// default_spell_language asks the service whether it is supported.
constexpr std::string_view fallback_language = "en-US";

// An error with any other action is dropped here, so it gives no range and no hit.
bool is_shown(CorrectiveAction action) {
  return action == CorrectiveAction::GetSuggestions || action == CorrectiveAction::Replace;
}

// "de-AT" and "de_AT" both give "de". Without a separator the search returns npos and the whole
// tag comes back. The result views the argument, so it must not outlive it.
std::string_view primary_subtag(std::string_view tag) { return tag.substr(0, tag.find_first_of("-_")); }

// The doubled tag wins at once, otherwise the first match in the service's order is kept. For
// "de-AT" with "de-CH" and "de-DE" listed, "de-CH" is remembered but "de-DE" is returned. "en-AU"
// can match no "en-en", so it gets the first English tag listed.
std::optional<std::string> same_language(SpellService& service, std::string_view locale) {
  const std::string language = core::ascii_to_lower(primary_subtag(locale));
  // default_spell_language passes "" when there is no locale; that ends here and leaves the choice
  // to its later steps.
  if (language.empty()) return std::nullopt;
  std::optional<std::string> first;
  for (std::string& tag : service.supported_languages()) {
    if (core::ascii_to_lower(primary_subtag(tag)) != language) continue;
    if (core::ascii_iequals(tag, language + "-" + language)) return std::move(tag);
    if (!first) first = std::move(tag);
  }
  return first;
}

}  // namespace

bool spell_checker_available(SpellService& service) { return service.available(); }

// A language given by the caller goes to the service as it stands, with no search for a relative;
// only a missing one is chosen by default_spell_language. Callers must test the result for
// nullptr.
SpellChecker* create_spell_checker(SpellService& service, std::optional<std::string_view> language) {
  if (!service.available()) return nullptr;
  if (language) return service.create_checker(*language);
  auto tag = default_spell_language(service);
  if (!tag) return nullptr;
  return service.create_checker(*tag);
}

std::optional<std::string> default_spell_language(SpellService& service) {
  const std::optional<std::string> locale = service.user_locale();
  if (locale && !locale->empty() && service.is_supported(*locale)) return locale;
  // The user's language in another region ("de-AT" checked with "de-DE")
  // before English: the language's own region first, else the first one.
  if (auto language = same_language(service, locale.value_or(""))) return language;
  if (service.is_supported(fallback_language)) return std::string(fallback_language);
  // The last resort is whatever language the service lists first. The empty test must come before
  // front(), which is undefined on an empty vector.
  auto languages = service.supported_languages();
  if (languages.empty()) return std::nullopt;
  return std::move(languages.front());
}

// Ranges are half-open and count UTF-16 units of the text. An empty result means either no shown
// errors or no checker; callers cannot tell which.
std::vector<ErrorRange> spelling_errors(SpellService& service, std::string_view text,
                                        std::optional<std::string_view> language) {
  SpellChecker* checker = create_spell_checker(service, language);
  if (checker == nullptr) return {};
  std::vector<ErrorRange> ranges;
  for (const CheckerError& error : checker->check(core::to_utf16(text)))
    if (is_shown(error.action))
      // The end is the checker's start plus its length in 32 bits, as the
      // checker's own interface counts; an overflow gives a range that the
      // callers' bounds checks skip.
      ranges.push_back({error.start, static_cast<std::uint32_t>(error.start + error.length)});
  return ranges;
}

// The positions are UTF-16 units, not UTF-8 bytes: in "é wrod" the word is at 2 to 6, though its
// bytes are at 3 to 7.
std::vector<std::string> spelling_suggestions(SpellService& service, std::string_view text, std::uint32_t start,
                                              std::uint32_t end, std::optional<std::string_view> language) {
  const std::u16string units = core::to_utf16(text);
  // Together the two tests give start <= end <= size, so the subtraction below cannot wrap and
  // substr cannot throw.
  if (end < start || end > units.size()) return {};
  SpellChecker* checker = create_spell_checker(service, language);
  if (checker == nullptr) return {};
  return checker->suggest(std::u16string_view(units).substr(start, end - start));
}

std::expected<void, std::string> add_spelling_word(SpellService& service, std::string_view word,
                                                   std::optional<std::string_view> language) {
  SpellChecker* checker = create_spell_checker(service, language);
  if (checker == nullptr) return std::unexpected(std::string(spell_checker_unavailable_text));
  return checker->add(core::to_utf16(word));
}

SpellingStatus spelling_status(SpellService& service) {
  SpellingStatus status;
  status.available = service.available();
  if (!status.available) return status;
  status.languages = service.supported_languages();
  // The same choice create_spell_checker makes when no language is given, so the status names the
  // language such a check uses.
  status.current = default_spell_language(service);
  return status;
}

std::vector<SpellHit> spelling_hits(SpellService& service, std::span<const SpellText> texts,
                                    std::optional<std::string_view> language) {
  std::vector<SpellHit> hits;
  for (const SpellText& text : texts) {
    const std::vector<ErrorRange> ranges = spelling_errors(service, text.text, language);
    if (ranges.empty()) continue;
    // Converted the same way as in spelling_errors, so the ranges index the same units.
    const std::u16string units = core::to_utf16(text.text);
    for (const ErrorRange& range : ranges) {
      // A wrapped end is caught here: start 4294967290 plus length 10 gives end 4, which lies
      // before start.
      if (range.end < range.start || range.end > units.size()) continue;
      // The lossy conversion lets a range that splits a surrogate pair still be listed;
      // apply_spelling_change converts strictly and refuses such a range as stale.
      std::string word =
          core::utf16_to_utf8_lossy(std::u16string_view(units).substr(range.start, range.end - range.start));
      hits.push_back(
          {text.field, text.id, range.start, range.end, std::move(word), text.text, text.found_in, text.person_id});
    }
  }
  return hits;
}

void write_json(json::Writer& writer, const SpellingStatus& status) {
  writer.begin_object();
  writer.member("available", status.available);
  writer.member("languages", status.languages);
  writer.member("current", status.current);
  writer.end_object();
}

void write_json(json::Writer& writer, const SpellHit& hit) {
  writer.begin_object();
  // The field is written under the name that parse_spell_field reads back.
  writer.member("field", spell_field_name(hit.field));
  writer.member("id", hit.id);
  writer.member("start", hit.start);
  writer.member("end", hit.end);
  writer.member("word", hit.word);
  writer.member("text", hit.text);
  writer.member("found_in", hit.found_in);
  writer.member("person_id", hit.person_id);
  writer.end_object();
}

}  // namespace qvl::store::tools
