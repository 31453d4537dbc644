// Person names: construction from typed text and the display and GEDCOM
// forms. Parts are used exactly as stored; only the whole GEDCOM value is
// trimmed, since leading blanks of a given name mean nothing there.
#include "qvl/core/person_name.hpp"

#include "qvl/core/person_name_json.hpp"

#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"

#include <span>
#include <vector>

namespace qvl::json {

// Describes the JSON shape of person names, splits typed text into name parts and joins stored
// parts back into text. Blanks are cleaned only on the way in, where new_person_name also turns an
// empty part into an absent one. The functions that build text share has_text, so there an absent
// part and an empty one count the same. The two surname prefix functions at the end return views
// into their arguments, which must outlive the result.
const Enumeration<core::NameKind>& Describe<core::NameKind>::enumeration() {
  static const Enumeration<core::NameKind> e{{"primary", core::NameKind::Primary},
                                             {"alternate", core::NameKind::Alternate}};
  return e;
}

// Every member may be left out of the object form; in the array form only
// the leading id and kind and the trailing flag may be cut off.
const Record<core::PersonName>& Describe<core::PersonName>::record() {
  static const Record<core::PersonName> r{"PersonName",
                                          {
                                              defaulted<&core::PersonName::id>("id"),
                                              defaulted<&core::PersonName::kind>("kind"),
                                              optional<&core::PersonName::given>("given"),
                                              optional<&core::PersonName::surname>("surname"),
                                              optional<&core::PersonName::prefix>("prefix"),
                                              optional<&core::PersonName::suffix>("suffix"),
                                              optional<&core::PersonName::nickname>("nickname"),
                                              defaulted<&core::PersonName::preferred>("preferred"),
                                          }};
  return r;
}

}  // namespace qvl::json

namespace qvl::core {

namespace {

// A part holding only blanks still counts as text, since nothing is trimmed here.
bool has_text(const std::optional<std::string>& part) { return part.has_value() && !part->empty(); }

std::optional<std::string> trimmed_or_absent(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace

std::string_view name_kind_word(NameKind kind) { return kind == NameKind::Alternate ? "alternate" : "primary"; }

void write_json(json::Writer& writer, const PersonName& name) {
  writer.begin_object();
  // The id is left out when absent, while the optional parts below are handed to the writer either
  // way.
  if (name.id) writer.member("id", *name.id);
  writer.member("kind", name_kind_word(name.kind));
  writer.member("given", name.given);
  writer.member("surname", name.surname);
  writer.member("prefix", name.prefix);
  writer.member("suffix", name.suffix);
  writer.member("nickname", name.nickname);
  writer.member("preferred", name.preferred);
  writer.end_object();
}

PersonName new_person_name(std::string_view given, std::string_view surname) {
  PersonName name;
  name.kind = NameKind::Primary;
  name.given = trimmed_or_absent(given);
  name.surname = trimmed_or_absent(surname);
  name.preferred = true;
  return name;
}

namespace {

// The words that begin a surname rather than end the given names when they
// stand, in lower case, right before its last word.
bool is_surname_particle(std::string_view word) {
  static constexpr std::string_view particles[] = {
      "af",  "av", "d'", "da", "das", "de", "degli", "dei", "del", "della", "den", "der", "des", "di",  "do",
      "dos", "du", "la", "le", "les", "lo", "op",    "ten", "ter", "van",   "vom", "von", "zu",  "zum", "zur",
  };
  for (std::string_view particle : particles)
    if (word == particle) return true;
  return false;
}

std::string joined_words(std::span<const std::string_view> words) {
  std::string out;
  for (std::string_view word : words) {
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

std::string collapsed(std::string_view text) {
  const std::vector<std::string_view> words = split_white_space(text);
  return joined_words(words);
}

}  // namespace

TypedName split_typed_name(std::string_view text) {
  // A slash left open runs the surname to the end ("Anna /Lund").
  const std::size_t open = text.find('/');
  if (open != std::string_view::npos) {
    const std::size_t close = text.find('/', open + 1);
    // In "Anna /Lund/ Jr" the slashes stand at 5 and 10, so the surname takes 10 - 5 - 1 = 4 bytes
    // and " Jr" is left for the third field. Further slashes stay in that last piece.
    const std::string_view surname = text.substr(open + 1, close == std::string_view::npos ? close : close - open - 1);
    const std::string_view after = close == std::string_view::npos ? std::string_view{} : text.substr(close + 1);
    return TypedName{collapsed(text.substr(0, open)), collapsed(surname), collapsed(after)};
  }
  const std::vector<std::string_view> words = split_white_space(text);
  // A single word is taken as a given name with no surname; blank text gives three empty fields.
  if (words.size() <= 1) return TypedName{joined_words(words), {}, {}};
  // The last word belongs to the surname untested, and the loop then pulls in the particles before
  // it: "Ludwig van der Rohe" starts at 3, moves to 1 and gives "Ludwig" and "van der Rohe". "van
  // Dyk" reaches 0, which leaves the given names empty. The match is case-sensitive, so a capital
  // "Van" stays with the given names.
  std::size_t start = words.size() - 1;
  while (start > 0 && is_surname_particle(words[start - 1])) --start;
  const std::span<const std::string_view> all(words);
  return TypedName{joined_words(all.first(start)), joined_words(all.subspan(start)), {}};
}

std::string person_name_display(const PersonName& name) {
  std::string out;
  bool any = false;
  for (const std::optional<std::string>* part : {&name.prefix, &name.given, &name.surname, &name.suffix}) {
    if (!has_text(*part)) continue;
    if (any) out.push_back(' ');
    out.append(**part);
    any = true;
  }
  // The nickname stands in only when none of the four parts has text; it is never added to them.
  if (!any && name.nickname.has_value()) return *name.nickname;
  return out;
}

bool person_name_is_blank(const PersonName& name) {
  for (const std::optional<std::string>* part :
       {&name.prefix, &name.given, &name.surname, &name.suffix, &name.nickname})
    if (has_text(*part)) return false;
  return true;
}

// Builds given name, surname between slashes, then suffix. Prefix and nickname do not go into this
// value.
std::string gedcom_name_value(const PersonName& name) {
  std::string out;
  if (has_text(name.given)) {
    out.append(*name.given);
    out.push_back(' ');
  }
  if (has_text(name.surname)) {
    out.push_back('/');
    out.append(*name.surname);
    out.push_back('/');
  } else if (has_text(name.suffix)) {
    // An empty surname slot keeps the suffix apart from the given name: "Anna" with "Jr" gives
    // "Anna // Jr", where "Anna Jr" would read as given names alone.
    out.append("//");
  }
  if (has_text(name.suffix)) {
    out.push_back(' ');
    out.append(*name.suffix);
  }
  // Also removes the space left behind a given name that nothing follows.
  return std::string(trim_white_space(out));
}

std::optional<std::string_view> applied_surname_prefix(std::string_view surname, std::string_view particle) {
  // The particle applies only if something other than blanks follows it, so "van" does not apply
  // to the surname "van". No space is needed after it, which lets "d'" apply to "d'Arc".
  if (particle.empty() || !surname.starts_with(particle) || trim_white_space(surname.substr(particle.size())).empty())
    return std::nullopt;
  return particle;
}

// With the particle "van", "van Dyk" gives "Dyk". When the particle does not apply, the surname
// comes back untouched, blanks included.
std::string_view surname_proper(std::string_view surname, std::string_view particle) {
  if (!applied_surname_prefix(surname, particle)) return surname;
  return trim_white_space(surname.substr(particle.size()));
}

}  // namespace qvl::core
