// The name rule. A NAME line says the whole name ("Maria /de Medici/"); its
// piece lines (GIVN, SURN, SPFX, NSFX, NPFX, NICK) say what each part is.
// The pieces win where they are given, but the line keeps its say over how
// the name is written: the surname with its particle as the line joins
// them, the punctuation of the given names, the order of a surname-first
// name. What a rebuilt line would lose is kept, so the line goes back out
// as it came while the name is unchanged. The particle SPFX names is kept
// the same way, as that line among the name's kept lines: the name sorts
// under the surname without it and goes out with SURN and SPFX again.
#include "name_rule.hpp"

#include "reader_internal.hpp"
#include "text.hpp"

#include <algorithm>
#include <vector>

namespace qvl::gedcom {

namespace {

// The first piece line of each tag below a NAME line.
struct NamePieces {
  const Node* givn = nullptr;
  const Node* surn = nullptr;
  const Node* nsfx = nullptr;
  const Node* spfx = nullptr;
  const Node* npfx = nullptr;
  const Node* nick = nullptr;
};

NamePieces name_pieces_of(const Node& line) {
  NamePieces p;
  for (const Node& s : line.children) {
    const Node** slot = nullptr;
    if (is_tag(s.tag, "GIVN"))
      slot = &p.givn;
    else if (is_tag(s.tag, "SURN"))
      slot = &p.surn;
    else if (is_tag(s.tag, "NSFX"))
      slot = &p.nsfx;
    else if (is_tag(s.tag, "SPFX"))
      slot = &p.spfx;
    else if (is_tag(s.tag, "NPFX"))
      slot = &p.npfx;
    else if (is_tag(s.tag, "NICK"))
      slot = &p.nick;
    if (slot && !*slot) *slot = &s;
  }
  return p;
}

std::optional<std::string> piece_text(const Node* line) { return line ? node_value_text(*line) : std::nullopt; }

// The NAME line's text cut at its slashes: the given part before the
// surname, the surname between the slashes and the suffix after them.
struct NameLineParts {
  std::string_view given, surname, suffix;
};

NameLineParts split_at_slashes(std::string_view v) {
  NameLineParts parts;
  const std::size_t first = v.find('/');
  if (first == std::string_view::npos) {
    parts.given = v;
    return parts;
  }
  const std::size_t second = v.find('/', first + 1);
  parts.given = text::trim(v.substr(0, first));
  if (second == std::string_view::npos) {
    parts.surname = text::trim(v.substr(first + 1));
  } else {
    parts.surname = v.substr(first + 1, second - first - 1);
    parts.suffix = text::trim(v.substr(second + 1));
  }
  return parts;
}

// A given name that holds a slash itself ("Jean/Jacques") would be cut at
// it; when the GIVN line names it and the NAME line starts with it, the
// slashes after it are the surname's.
NameLineParts split_name_line(std::string_view v, const std::optional<std::string>& givn) {
  if (givn && givn->find('/') != std::string::npos && text::starts_with(v, *givn)) {
    const std::string_view rest = v.substr(givn->size());
    if (rest.empty() || rest.front() == ' ' || rest.front() == '/') {
      NameLineParts parts = split_at_slashes(rest);
      if (text::trim(parts.given).empty()) {
        parts.given = *givn;
        return parts;
      }
    }
  }
  return split_at_slashes(v);
}

// GIVN lists the given names separated by commas ("Louis, XIII"); the
// list names them joined by single spaces.
std::string given_list_joined(std::string_view listed) {
  std::string joined;
  while (!listed.empty()) {
    const std::size_t comma = listed.find(',');
    const std::string_view one = text::trim(listed.substr(0, comma));
    if (!one.empty()) {
      if (!joined.empty()) joined += ' ';
      joined += one;
    }
    listed = comma == std::string_view::npos ? std::string_view{} : listed.substr(comma + 1);
  }
  return joined;
}

// The given names: GIVN's list, unless the NAME line writes the same names
// with its own commas ("Thibaut I, comte de Blois"), which are kept.
std::optional<std::string> given_names(const std::optional<std::string>& givn, std::string_view part) {
  if (!givn) return part.empty() ? std::nullopt : std::optional<std::string>(part);
  if (givn->find(',') == std::string::npos) return givn;
  std::string joined = given_list_joined(*givn);
  if (!part.empty() && given_list_joined(part) == joined) return std::string(part);
  if (joined.empty()) return part.empty() ? std::nullopt : std::optional<std::string>(part);
  return joined;
}

// The surname as written, with its particle: SURN names the surname proper
// and SPFX the particle; the NAME line shows how the two are joined
// ("de Medici", "d'Artagnan"), else they are joined by a blank.
std::optional<std::string> surname_with_particle(std::optional<std::string> base, std::string_view written,
                                                 const std::optional<std::string>& particle) {
  if (!particle || !base || base->empty() || text::starts_with(*base, *particle)) return base;
  const std::string_view line_surname = text::trim(written);
  if (text::starts_with(line_surname, *particle) && text::trim(line_surname.substr(particle->size())) == *base)
    return std::string(line_surname);
  return *particle + " " + *base;
}

// Marks a NAME line sets between or around the pieces of a name.
bool is_name_mark(char c) { return c == ' ' || c == '\t' || c == '/' || c == ',' || c == '"' || c == '(' || c == ')'; }

void add_name_words(std::string_view text, std::vector<std::string_view>& words) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !is_name_mark(text[i])) continue;
    if (i > start) words.push_back(text.substr(start, i - start));
    start = i + 1;
  }
}

}  // namespace

core::PersonName read_name(const Node& line, std::size_t index) {
  const NamePieces pieces = name_pieces_of(line);
  std::string joined;
  const std::string_view v = text::trim(node_value_view(line, joined));
  const std::optional<std::string> givn = piece_text(pieces.givn);
  NameLineParts parts = split_name_line(v, givn);

  core::PersonName n;
  n.kind = index == 0 ? core::NameKind::Primary : core::NameKind::Alternate;
  n.preferred = index == 0;
  n.prefix = piece_text(pieces.npfx);
  // A title the line writes before the given names is the title's, not a
  // given name, when no GIVN line says which the given names are.
  if (!givn && n.prefix && !n.prefix->empty() && text::starts_with(parts.given, *n.prefix) &&
      parts.given.size() > n.prefix->size() && parts.given[n.prefix->size()] == ' ')
    parts.given = text::trim(parts.given.substr(n.prefix->size()));
  n.given = given_names(givn, parts.given);
  // Surname first ("/Liu/ Qin"): the text after the surname is the given
  // name GIVN holds, not a suffix.
  if (givn && parts.given.empty() && !parts.suffix.empty() && parts.suffix == text::trim(*givn)) parts.suffix = {};
  // SURN names the surname; the line between its slashes writes it, blanks
  // around it included, which a SURN line cannot carry.
  std::optional<std::string> base = piece_text(pieces.surn);
  if ((!base && !parts.surname.empty()) || (base && !base->empty() && text::trim(parts.surname) == *base))
    base = std::string(parts.surname);
  n.surname = surname_with_particle(std::move(base), parts.surname, piece_text(pieces.spfx));
  n.suffix = piece_text(pieces.nsfx);
  if (!n.suffix && !parts.suffix.empty()) n.suffix = std::string(parts.suffix);
  n.nickname = piece_text(pieces.nick);
  return n;
}

bool name_line_agrees(std::string_view text, const core::PersonName& name) {
  const NameLineParts parts = split_at_slashes(text);
  if (text::trim(parts.surname) != text::trim(name.surname ? std::string_view(*name.surname) : std::string_view{}))
    return false;
  std::vector<std::string_view> written, named;
  add_name_words(parts.given, written);
  add_name_words(parts.suffix, written);
  for (const std::optional<std::string>* part : {&name.prefix, &name.given, &name.nickname, &name.suffix})
    if (*part) add_name_words(**part, named);
  if (written.size() != named.size()) return false;
  std::sort(written.begin(), written.end());
  std::sort(named.begin(), named.end());
  return written == named;
}

void keep_name_lines(const Node& record, const std::vector<core::PersonName>& names, ExchangeExtras& extras) {
  unsigned occurrence = 0;
  for (const Node& line : record.children) {
    if (!is_tag(line.tag, "NAME")) continue;
    const unsigned position = occurrence++;
    if (position >= names.size()) continue;
    const core::PersonName& name = names[position];
    std::optional<std::string> kept_text;
    if (line.value) {
      std::string joined;
      const std::string_view v = text::trim(node_value_view(line, joined));
      if (v != core::gedcom_name_value(name) && name_line_agrees(v, name)) kept_text = line.value;
    }
    std::optional<std::string> particle = piece_text(name_pieces_of(line).spfx);
    if (particle && particle->empty()) particle.reset();
    // A GIVN line listing the given names with commas ("Louis, XIV"), which
    // the name holds joined by blanks, is written back as it was read.
    std::optional<std::string> given_list = piece_text(name_pieces_of(line).givn);
    if (!given_list || given_list->find(',') == std::string::npos || given_list == name.given) given_list.reset();
    if (!kept_text && !particle && !given_list) continue;
    auto entry = std::find_if(extras.nested_unknown.begin(), extras.nested_unknown.end(),
                              [&](const NestedUnknown& n) { return n.tag == "NAME"sv && n.occurrence == position; });
    if (entry == extras.nested_unknown.end()) {
      NestedUnknown made;
      made.tag = "NAME";
      made.occurrence = position;
      made.value = kept_text ? kept_text : line.value;
      extras.nested_unknown.push_back(std::move(made));
      entry = extras.nested_unknown.end() - 1;
    }
    for (auto& [tag, piece] : {std::pair{"SPFX", &particle}, std::pair{"GIVN", &given_list}}) {
      if (!*piece) continue;
      Node kept;
      kept.level = line.level + 1;
      kept.tag = tag;
      kept.value = std::move(*piece);
      entry->children.push_back(std::move(kept));
    }
  }
}

bool is_entry_of_name(const NestedUnknown& entry, const core::PersonName& name, unsigned position) {
  if (entry.tag != "NAME"sv) return false;
  return entry.identity ? name.id == entry.identity : !name.id && entry.occurrence == position;
}

namespace {

const NestedUnknown* kept_name_entry(const ExchangeExtras& extras, const core::PersonName& name, unsigned position) {
  for (const NestedUnknown& n : extras.nested_unknown)
    if (is_entry_of_name(n, name, position)) return &n;
  return nullptr;
}

}  // namespace

std::optional<std::string_view> kept_name_line(const ExchangeExtras& extras, const core::PersonName& name,
                                               unsigned position) {
  const NestedUnknown* n = kept_name_entry(extras, name, position);
  if (!n || !n->value) return std::nullopt;
  const std::string_view text = text::trim(*n->value);
  if (!name_line_agrees(text, name)) return std::nullopt;
  return text;
}

bool is_particle_line(const Node& line) { return is_tag(line.tag, "SPFX") && line.value && !line.value->empty(); }

bool is_kept_given_list(const Node& line) { return is_tag(line.tag, "GIVN") && line.value; }

bool given_list_names(std::string_view listed, const core::PersonName& name) {
  return name.given && given_list_joined(listed) == *name.given;
}

std::optional<std::string_view> kept_given_list(const ExchangeExtras& extras, const core::PersonName& name,
                                                unsigned position) {
  const NestedUnknown* n = kept_name_entry(extras, name, position);
  if (!n) return std::nullopt;
  for (const Node& line : n->children)
    if (is_kept_given_list(line) && given_list_names(*line.value, name)) return std::string_view(*line.value);
  return std::nullopt;
}

std::optional<std::string_view> kept_surname_particle(const ExchangeExtras& extras, const core::PersonName& name,
                                                      unsigned position) {
  const NestedUnknown* n = kept_name_entry(extras, name, position);
  if (!n) return std::nullopt;
  for (const Node& line : n->children)
    if (is_particle_line(line)) return std::string_view(*line.value);
  return std::nullopt;
}

}  // namespace qvl::gedcom
