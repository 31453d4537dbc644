// The standard's forms for what a 7.0 file's records would otherwise carry
// in the forms of 5.5.1 or of the program that wrote the imported file:
// lines kept from that file that 7.0 has no place for, and values 5.5.1
// allowed that 7.0 does not. Records are written as for either version; a
// look at each written line (its tag, its value and the tags above it)
// tells whether a record holds such a line, and only those records are read
// back, brought into 7.0's forms and written again. 5.5.1 files never pass
// here: they keep what was read.
#include "writer_internal.hpp"

#include "qvl/core/unicode.hpp"
#include "qvl/gedcom/lexer.hpp"
#include "text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdint>

namespace qvl::gedcom {

namespace {

// A tag of at most eight bytes as one number (its bytes, the first one
// highest): the tag tables below are searched by comparing numbers, as the
// look at each written line asks them a few times. Longer texts, which no
// table holds, give 0.
constexpr std::uint64_t tag_key(std::string_view tag) {
  if (tag.empty() || tag.size() > 8) return 0;
  std::uint64_t key = 0;
  for (char c : tag) key = key << 8 | static_cast<unsigned char>(c);
  return key;
}

// A table of tags, held as their keys in a table of at least twice as many
// slots, each key in the slot a multiplication of it names or, when that
// one is taken, in the next free one after it: the look at each written
// line asks the tables several times a line, and a key is found in a slot
// or two where a search of the keys in order compared eight.
template <std::size_t N>
class TagSet {
 public:
  constexpr explicit TagSet(const std::string_view (&tags)[N]) {
    for (std::string_view tag : tags) {
      const std::uint64_t key = tag_key(tag);
      std::size_t slot = slot_of(key);
      while (slots_[slot] != 0 && slots_[slot] != key) slot = (slot + 1) % slot_count;
      slots_[slot] = key;
    }
  }

  bool contains(std::string_view tag) const { return contains_key(tag_key(tag)); }
  bool contains_key(std::uint64_t key) const {
    if (key == 0) return false;  // no tag of a table: an empty or long text
    for (std::size_t slot = slot_of(key);; slot = (slot + 1) % slot_count) {
      if (slots_[slot] == key) return true;
      if (slots_[slot] == 0) return false;
    }
  }

 private:
  static constexpr std::size_t slot_count = std::bit_ceil(2 * N);
  static constexpr std::size_t slot_of(std::uint64_t key) {
    // The high bits of the product depend on every byte of the tag.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> (64 - std::countr_zero(slot_count)));
  }
  std::array<std::uint64_t, slot_count> slots_{};  // 0 in a free slot
};

// The tags of 7.0's structures, CONT included.
constexpr std::string_view standard_tags_list[] = {
    "ABBR",   "ADDR",  "ADOP", "ADR1", "ADR2", "ADR3", "AGE",  "AGNC",  "ALIA",   "ANCI",  "ANUL",  "ASSO", "AUTH",
    "BAPL",   "BAPM",  "BARM", "BASM", "BIRT", "BLES", "BURI", "CALN",  "CAST",   "CAUS",  "CENS",  "CHAN", "CHIL",
    "CHR",    "CHRA",  "CITY", "CONF", "CONL", "CONT", "COPR", "CORP",  "CREA",   "CREM",  "CROP",  "CTRY", "DATA",
    "DATE",   "DEAT",  "DESI", "DEST", "DIV",  "DIVF", "DSCR", "EDUC",  "EMAIL",  "EMIG",  "ENDL",  "ENGA", "EVEN",
    "EXID",   "FACT",  "FAM",  "FAMC", "FAMS", "FAX",  "FCOM", "FILE",  "FORM",   "GEDC",  "GIVN",  "GRAD", "HEAD",
    "HEIGHT", "HUSB",  "IDNO", "IMMI", "INDI", "INIL", "LANG", "LATI",  "LEFT",   "LONG",  "MAP",   "MARB", "MARC",
    "MARL",   "MARR",  "MARS", "MEDI", "MIME", "NAME", "NATI", "NATU",  "NCHI",   "NICK",  "NMR",   "NO",   "NOTE",
    "NPFX",   "NSFX",  "OBJE", "OCCU", "ORDN", "PAGE", "PEDI", "PHON",  "PHRASE", "PLAC",  "POST",  "PROB", "PROP",
    "PUBL",   "QUAY",  "REFN", "RELI", "REPO", "RESI", "RESN", "RETI",  "ROLE",   "SCHMA", "SDATE", "SEX",  "SLGC",
    "SLGS",   "SNOTE", "SOUR", "SPFX", "SSN",  "STAE", "STAT", "SUBM",  "SURN",   "TAG",   "TEMP",  "TEXT", "TIME",
    "TITL",   "TOP",   "TRAN", "TRLR", "TYPE", "UID",  "VERS", "WIDTH", "WIFE",   "WILL",  "WWW",
};
constexpr TagSet standard_tags(standard_tags_list);

// The records of 7.0.
constexpr std::string_view standard_records_list[] = {"FAM", "INDI", "OBJE", "REPO", "SNOTE", "SOUR", "SUBM"};
constexpr TagSet standard_records(standard_records_list);

// Events whose line says only "Y" or nothing: with nothing below, "Y".
constexpr std::string_view occurrence_tags_list[] = {
    "ADOP", "ANUL", "BAPM", "BARM", "BASM", "BIRT", "BLES", "BURI", "CENS", "CHR",  "CHRA",
    "CONF", "CREM", "DEAT", "DIV",  "DIVF", "EMIG", "ENGA", "FCOM", "GRAD", "IMMI", "MARB",
    "MARC", "MARL", "MARR", "MARS", "NATU", "ORDN", "PROB", "RETI", "WILL",
};
constexpr TagSet occurrence_tags(occurrence_tags_list);

// The latter-day-saint ordinances: no payload at all.
constexpr std::string_view ordinance_tags_list[] = {"BAPL", "CONL", "ENDL", "INIL", "SLGC", "SLGS"};
constexpr TagSet ordinance_tags(ordinance_tags_list);

// Events of a couple, which have no AGE of their own (their partners do).
constexpr std::string_view family_event_tags_list[] = {"ANUL", "DIV",  "DIVF", "ENGA", "MARB",
                                                       "MARC", "MARL", "MARR", "MARS"};
constexpr TagSet family_event_tags(family_event_tags_list);

// The events and attributes of persons and couples: what a date, a place,
// a cause or an agency may describe.
constexpr std::string_view event_tags_list[] = {
    "ADOP", "ANUL", "BAPM", "BARM", "BASM", "BIRT", "BLES", "BURI", "CAST", "CENS", "CHR",  "CHRA",
    "CONF", "CREM", "DEAT", "DIV",  "DIVF", "DSCR", "EDUC", "EMIG", "ENGA", "EVEN", "FACT", "FCOM",
    "GRAD", "IDNO", "IMMI", "MARB", "MARC", "MARL", "MARR", "MARS", "NATI", "NATU", "NCHI", "NMR",
    "OCCU", "ORDN", "PROB", "PROP", "RELI", "RESI", "RETI", "SSN",  "TITL", "WILL",
};
constexpr TagSet event_tags(event_tags_list);

// Beside the events, what a citation may stand under.
constexpr std::string_view other_citing_tags_list[] = {"ASSO", "BAPL", "CONL", "ENDL", "FAM",  "HEAD", "INDI", "INIL",
                                                       "NAME", "NO",   "NOTE", "OBJE", "SLGC", "SLGS", "SNOTE"};
constexpr TagSet other_citing_tags(other_citing_tags_list);

constexpr std::string_view name_types[] = {"AKA", "BIRTH", "IMMIGRANT", "MAIDEN", "MARRIED", "OTHER", "PROFESSIONAL"};
constexpr std::string_view roles[] = {"CHIL",  "CLERGY",     "FATH",  "FRIEND", "GODP", "HUSB", "MOTH", "MULTIPLE",
                                      "NGHBR", "OFFICIATOR", "OTHER", "PARENT", "SPOU", "WIFE", "WITN"};
constexpr std::string_view media_kinds[] = {"AUDIO", "BOOK",     "CARD",       "ELECTRONIC", "FICHE",
                                            "FILM",  "MAGAZINE", "MANUSCRIPT", "MAP",        "NEWSPAPER",
                                            "OTHER", "PHOTO",    "TOMBSTONE",  "VIDEO"};
constexpr std::string_view ordinance_states[] = {"BIC",      "CANCELED",  "CHILD",     "COMPLETED",
                                                 "DNS",      "DNS_CAN",   "EXCLUDED",  "INFANT",
                                                 "PRE_1970", "STILLBORN", "SUBMITTED", "UNCLEARED"};
constexpr std::string_view restrictions[] = {"CONFIDENTIAL", "LOCKED", "PRIVACY"};

// 5.5.1's structures that 7.0 dropped; carried as "_" and their tag, and
// declared as the 5.5.1 structure.
constexpr std::string_view gedcom551_only_tags_list[] = {"AFN",  "ANCE", "BLOB", "CHAR", "DESC", "FAMF", "FONE",
                                                         "ORDI", "RELA", "RFN",  "RIN",  "ROMN", "SUBN"};
constexpr TagSet gedcom551_only_tags(gedcom551_only_tags_list);

// Whether a value is one of an enumeration's, as written.
template <std::size_t N>
bool is_one_of(const std::string_view (&list)[N], std::string_view value) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// A tag of a table, as its key.
consteval std::uint64_t operator""_tag(const char* tag, std::size_t size) { return tag_key({tag, size}); }

// A tag of a written line with its key, so that the rules below compare
// numbers: a look at each written line asks them many times. Equal keys
// are equal tags but for leading NUL bytes, which no table's tag has.
struct LineTag {
  LineTag() = default;
  LineTag(std::string_view text) : text(text), key(tag_key(text)) {}
  std::string_view text;
  std::uint64_t key = 0;

  bool is(std::uint64_t tag) const { return key == tag && text.front() != '\0'; }
  template <std::size_t N>
  bool in(const TagSet<N>& set) const {
    return set.contains_key(key);
  }
};

// A line as the rules see it: its tag and value and the tags of the two
// structures above it ("" above a record).
struct LineContext {
  LineContext(LineTag tag, std::string_view value, LineTag parent, LineTag grandparent, bool has_children)
      : tag(tag), value(value), parent(parent), grandparent(grandparent), has_children(has_children) {}
  LineContext(std::string_view tag, std::string_view value, std::string_view parent, std::string_view grandparent,
              bool has_children)
      : LineContext(LineTag(tag), value, LineTag(parent), LineTag(grandparent), has_children) {}
  LineTag tag;
  std::string_view value;
  LineTag parent;
  LineTag grandparent;
  bool has_children = false;
};

// Whether 7.0 has a structure with this tag where the line stands.
bool has_standard_place(const LineContext& line) {
  const LineTag& tag = line.tag;
  const LineTag& parent = line.parent;
  if (parent.text.empty()) return tag.in(standard_records);
  if (!tag.in(standard_tags)) return false;
  if (tag.is("QUAY"_tag)) return parent.is("SOUR"_tag) && !line.grandparent.text.empty();
  if (tag.is("SOUR"_tag)) return parent.in(event_tags) || parent.in(other_citing_tags);
  if (tag.is("OBJE"_tag))
    return parent.in(event_tags) || parent.is("INDI"_tag) || parent.is("FAM"_tag) || parent.is("SOUR"_tag) ||
           parent.is("SUBM"_tag);
  if (tag.is("RESN"_tag))
    return parent.in(event_tags) || parent.is("INDI"_tag) || parent.is("FAM"_tag) || parent.is("OBJE"_tag);
  // A citation's text stands in its DATA.
  if (tag.is("TEXT"_tag)) return !(parent.is("SOUR"_tag) && !line.grandparent.text.empty());
  if (tag.is("FILE"_tag)) return parent.is("OBJE"_tag) && line.grandparent.text.empty();
  if (tag.is("TITL"_tag))
    return parent.is("FILE"_tag) || parent.is("INDI"_tag) || parent.is("OBJE"_tag) ||
           (parent.is("SOUR"_tag) && line.grandparent.text.empty());
  if (tag.is("ALIA"_tag)) return parent.is("INDI"_tag);
  if (tag.is("AGE"_tag)) return !(line.grandparent.is("FAM"_tag) && parent.in(family_event_tags));
  if (tag.in(family_event_tags) || tag.is("SLGS"_tag)) return parent.is("FAM"_tag);
  if (tag.in(ordinance_tags)) return parent.is("INDI"_tag);
  if (tag.is("STAT"_tag)) return parent.in(ordinance_tags) || parent.is("FAMC"_tag);
  if (tag.is("FAMC"_tag))
    return parent.is("INDI"_tag) || parent.is("ADOP"_tag) || parent.is("BIRT"_tag) || parent.is("CHR"_tag) ||
           parent.is("SLGC"_tag);
  return true;
}

// The enumeration value a 5.5.1 word stands for, when it is one (any case).
template <std::size_t N>
std::optional<std::string_view> enumeration_value(const std::string_view (&set)[N], std::string_view word) {
  const std::string upper = core::ascii_to_upper(text::trim(word));
  for (std::string_view value : set)
    if (value == upper) return value;
  return std::nullopt;
}

bool is_external_id_tag(std::string_view tag) { return tag == "RIN"sv || tag == "AFN"sv || tag == "RFN"sv; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The 7.0 age of a 5.5.1 age ("CHILD", ">42y 6m", "65"), and the phrase
// that goes with it; nothing when the text is no age.
struct Age {
  std::string value;
  std::optional<std::string> phrase;
};

std::optional<Age> gedcom7_age(std::string_view text) {
  text = text::trim(text);
  const std::string upper = core::ascii_to_upper(text);
  if (upper == "CHILD"sv) return Age{"< 8y", std::string(text)};
  if (upper == "INFANT"sv) return Age{"< 1y", std::string(text)};
  if (upper == "STILLBORN"sv) return Age{"0y", std::string(text)};
  std::string out;
  if (!text.empty() && (text.front() == '<' || text.front() == '>')) {
    out = std::string(1, text.front()) + " ";
    text = text::trim(text.substr(1));
  }
  if (!text.empty() && std::all_of(text.begin(), text.end(), is_digit)) return Age{out + std::string(text) + "y", {}};
  // Parts in the order y, m, w, d, each a number and its letter.
  constexpr std::string_view units = "ymwd";
  std::size_t next_unit = 0;
  bool any = false;
  for (std::string_view part : core::split_white_space(text)) {
    if (part.size() < 2 || !std::all_of(part.begin(), part.end() - 1, is_digit)) return std::nullopt;
    const std::size_t unit = units.find(part.back());
    if (unit == std::string_view::npos || unit < next_unit) return std::nullopt;
    next_unit = unit + 1;
    if (any) out += ' ';
    out += part;
    any = true;
  }
  if (!any) return std::nullopt;
  return Age{out, {}};
}

bool is_gedcom7_age(std::string_view text) {
  auto age = gedcom7_age(text);
  return age && !age->phrase && age->value == text;
}

// A personal name as 7.0 has it: no tab, at most one pair of slashes
// around the surname. A lone slash opens a surname that runs to the end;
// of more slashes, those around `surname` (else the first two) stay and the
// others become spaces.
std::string gedcom7_name(std::string_view text, std::string_view surname) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\t', ' ');
  const auto slashes = std::count(out.begin(), out.end(), '/');
  if (slashes == 1) {
    if (out.back() == '/')
      out.pop_back();
    else
      out += '/';
  } else if (slashes > 2) {
    std::size_t first = out.find('/');
    if (!surname.empty())
      if (const std::size_t around = out.find("/" + std::string(surname) + "/"); around != std::string::npos)
        first = around;
    const std::size_t second = out.find('/', first + 1);
    for (std::size_t i = 0; i < out.size(); ++i)
      if (out[i] == '/' && i != first && i != second) out[i] = ' ';
    out = std::string(text::trim(out));
  }
  return out;
}

bool is_gedcom7_name(std::string_view text) {
  const auto slashes = std::count(text.begin(), text.end(), '/');
  return text.find('\t') == std::string_view::npos && (slashes == 0 || slashes == 2);
}

// The items of a restriction list that 7.0 knows, in capitals.
std::string gedcom7_restrictions(std::string_view text) {
  std::string out;
  std::string list(text);
  std::replace(list.begin(), list.end(), ',', ' ');
  for (std::string_view word : core::split_white_space(list))
    if (auto value = enumeration_value(restrictions, word)) out += (out.empty() ? "" : ", ") + std::string(*value);
  return out;
}

bool is_personal_name(const LineContext& line) {
  return (line.tag.is("NAME"_tag) && line.parent.is("INDI"_tag)) ||
         (line.tag.is("TRAN"_tag) && line.parent.is("NAME"_tag) && line.grandparent.is("INDI"_tag));
}

// Whether the line's own value needs another form (a line below a record).
bool value_needs_form(const LineContext& line) {
  const LineTag& tag = line.tag;
  if (is_personal_name(line)) return !is_gedcom7_name(line.value);
  if (tag.is("TYPE"_tag) && line.parent.is("NAME"_tag)) return !is_one_of(name_types, line.value);
  if (tag.is("ROLE"_tag)) return !is_one_of(roles, line.value);
  if (tag.is("MEDI"_tag)) return !is_one_of(media_kinds, line.value);
  if (tag.is("RESN"_tag)) return gedcom7_restrictions(line.value) != line.value;
  if (tag.is("AGE"_tag)) return !line.value.empty() && !is_gedcom7_age(line.value);
  if (tag.is("REPO"_tag)) return line.value.empty();
  if (tag.is("ALIA"_tag) || tag.is("OBJE"_tag)) return !is_pointer_value(line.value);
  if (tag.in(ordinance_tags)) return !line.value.empty() || tag.is("SLGC"_tag);
  // Their substructures decide: the rare ASSO, a citation's EVEN, an
  // ordinance's STAT.
  if (tag.is("ASSO"_tag) || tag.is("STAT"_tag)) return true;
  if (tag.is("EVEN"_tag) && line.parent.is("SOUR"_tag)) return true;
  return !line.has_children && line.value.empty();
}

bool needs_form(const LineContext& line) {
  if (line.tag.text.empty() || line.tag.text.front() == '_') return false;
  if (line.parent.text.empty()) return !has_standard_place(line);
  return !has_standard_place(line) || value_needs_form(line);
}

Node child_node(unsigned level, std::string tag, std::string value) {
  Node node;
  node.level = level;
  node.tag = std::move(tag);
  if (!value.empty()) node.value = std::move(value);
  return node;
}

const Node* child_with_tag(const Node& node, std::string_view tag) {
  for (const Node& c : node.children)
    if (c.tag == tag) return &c;
  return nullptr;
}

// "OTHER" with the text as its phrase, unless the line has a phrase of its
// own already.
void other_with_phrase(Node& node, std::string_view text) {
  node.value = "OTHER";
  if (!child_with_tag(node, "PHRASE")) node.children.push_back(child_node(node.level + 1, "PHRASE", std::string(text)));
}

template <std::size_t N>
void enumerate_value(Node& node, const std::string_view (&set)[N]) {
  const std::string text = node.value.value_or("");
  if (auto value = enumeration_value(set, text))
    node.value = std::string(*value);
  else
    other_with_phrase(node, text);
}

// RIN, AFN and RFN of a record as 7.0's external identifier: RFN
// "resource:record" as the standard recommends it.
Node external_id(const Node& line) {
  const std::string value = line.value.value_or("");
  std::string id = value;
  std::string type = "https://gedcom.io/terms/v7/" + line.tag;
  if (line.tag == "RFN"sv) {
    if (const std::size_t colon = value.find(':'); colon != std::string::npos) {
      id = value.substr(0, colon);
      type += "#" + value.substr(colon + 1);
    }
  }
  Node exid = child_node(line.level, "EXID", id);
  exid.children.push_back(child_node(line.level + 1, "TYPE", type));
  return exid;
}

// An association's 5.5.1 relation as its role.
void role_of_association(Node& asso) {
  std::optional<std::string> relation;
  std::erase_if(asso.children, [&](const Node& c) {
    if (c.tag != "RELA"sv) return false;
    if (!relation) relation = c.value.value_or("");
    return true;
  });
  if (child_with_tag(asso, "ROLE")) return;
  Node role = child_node(asso.level + 1, "ROLE", relation.value_or("OTHER"));
  enumerate_value(role, roles);
  asso.children.push_back(std::move(role));
}

// A citation's TEXT lines (5.5.1 let them stand under the citation itself)
// moved into its DATA.
void citation_text_into_data(Node& citation) {
  std::vector<Node> texts;
  std::erase_if(citation.children, [&](Node& c) {
    if (c.tag != "TEXT"sv) return false;
    texts.push_back(std::move(c));
    return true;
  });
  if (texts.empty()) return;
  auto data =
      std::find_if(citation.children.begin(), citation.children.end(), [](const Node& c) { return c.tag == "DATA"sv; });
  if (data == citation.children.end()) {
    citation.children.push_back(child_node(citation.level + 1, "DATA", ""));
    data = citation.children.end() - 1;
  }
  for (Node& text : texts) data->children.push_back(std::move(text));
}

// Keeps the line under an extension tag of its own when 7.0 has no place
// for it.
void carry_as_extension(Node& line) { line.tag = "_" + line.tag; }

class Gedcom7Forms {
 public:
  explicit Gedcom7Forms(Gedcom7LeftOut& left_out) : left_out_(left_out) {}

  void record(Node& record) {
    if (text::starts_with(record.tag, "_")) return;
    if (!has_standard_place({record.tag, "", "", "", true})) {
      carry_as_extension(record);
      return;
    }
    if (record.tag == "INDI"sv) names_known_by_after_the_names(record);
    substructures(record, "");
  }

 private:
  // An ALIA with a name text becomes a NAME, and a reader files it among the
  // person's names: written there, the file reads back as it was written.
  static void names_known_by_after_the_names(Node& person) {
    auto is_known_by = [](const Node& line) {
      return line.tag == "ALIA"sv && !is_pointer_value(line.value.value_or(""));
    };
    auto& lines = person.children;
    auto last_name = std::find_if(lines.rbegin(), lines.rend(), [](const Node& line) { return line.tag == "NAME"sv; });
    if (last_name == lines.rend()) return;
    const auto after_names = last_name.base();
    std::stable_partition(after_names, lines.end(), [&](const Node& line) { return is_known_by(line); });
  }

  // The forms of each line below `node`, whose parent has the tag `above`.
  void substructures(Node& node, std::string_view above) {
    std::vector<Node> kept;
    kept.reserve(node.children.size());
    for (Node& line : node.children) {
      if (line.tag == "CONT"sv || text::starts_with(line.tag, "_")) {
        kept.push_back(std::move(line));
        continue;
      }
      if (conform(line, node.tag, above)) kept.push_back(std::move(line));
    }
    node.children = std::move(kept);
  }

  // Brings one line and its substructures into 7.0's forms; false when it
  // is left out of the file.
  bool conform(Node& line, std::string_view parent, std::string_view grandparent) {
    if (is_external_id_tag(line.tag) && grandparent.empty() && standard_records.contains(parent)) {
      line = external_id(line);
      return true;
    }
    if (line.tag == "ALIA"sv && parent == "INDI"sv && !is_pointer_value(line.value.value_or(""))) {
      // A name the person was also known by.
      line.tag = "NAME";
      if (!child_with_tag(line, "TYPE")) line.children.push_back(child_node(line.level + 1, "TYPE", "AKA"));
    }
    if (line.tag == "OBJE"sv && !is_pointer_value(line.value.value_or(""))) {
      carry_as_extension(line);
      return true;
    }
    const LineContext context{line.tag, line.value ? std::string_view(*line.value) : std::string_view{}, parent,
                              grandparent, false};
    if (!has_standard_place(context)) {
      carry_as_extension(line);
      return true;
    }
    if (!value_form(line, parent, grandparent)) {
      carry_as_extension(line);
      return true;
    }
    if (line.value && line.value->empty()) line.value.reset();
    substructures(line, parent);
    const bool empty = !line.value && line.children.empty();
    if (!empty) return true;
    if (occurrence_tags.contains(line.tag)) {
      line.value = "Y";
      return true;
    }
    ++left_out_.lines[std::string(parent) + "." + line.tag];
    return false;
  }

  // The line's value in its 7.0 form; false when 7.0 cannot hold the line
  // where it stands (it is then carried as an extension).
  bool value_form(Node& line, std::string_view parent, std::string_view grandparent) {
    const std::string value = line.value.value_or("");
    const std::string_view tag = line.tag;
    if (is_personal_name({tag, value, parent, grandparent, false})) {
      const Node* surname = child_with_tag(line, "SURN");
      line.value = gedcom7_name(value, surname && surname->value ? *surname->value : std::string_view{});
    } else if (tag == "TYPE"sv && parent == "NAME"sv) {
      enumerate_value(line, name_types);
    } else if (tag == "ROLE"sv) {
      enumerate_value(line, roles);
    } else if (tag == "MEDI"sv) {
      enumerate_value(line, media_kinds);
    } else if (tag == "RESN"sv) {
      const std::string list = gedcom7_restrictions(value);
      if (list.empty()) return false;
      line.value = list;
    } else if (tag == "AGE"sv && !value.empty() && !is_gedcom7_age(value)) {
      const std::optional<Age> age = gedcom7_age(value);
      line.value = age ? std::optional<std::string>(age->value) : std::nullopt;
      if (!age || age->phrase)
        if (!child_with_tag(line, "PHRASE"))
          line.children.push_back(child_node(line.level + 1, "PHRASE", age ? *age->phrase : value));
    } else if (tag == "REPO"sv && value.empty()) {
      line.value = "@VOID@";
    } else if (ordinance_tags.contains(tag)) {
      // A sealing to parents names the family it sealed the child to, if
      // only as an unknown one.
      if (tag == "SLGC"sv && !child_with_tag(line, "FAMC"))
        line.children.push_back(child_node(line.level + 1, "FAMC", "@VOID@"));
      line.value.reset();
    } else if (tag == "SOUR"sv) {
      citation_text_into_data(line);
    } else if (tag == "ASSO"sv) {
      role_of_association(line);
    } else if (tag == "STAT"sv && parent != "FAMC"sv) {
      auto state = enumeration_value(ordinance_states, value);
      if (!state || !child_with_tag(line, "DATE")) return false;
      line.value = std::string(*state);
    } else if (tag == "EVEN"sv && parent == "SOUR"sv) {
      // A cited event: a list of event tags.
      return std::all_of(value.begin(), value.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || is_digit(c) || c == '_' || c == ',' || c == ' ';
      });
    }
    return true;
  }

  Gedcom7LeftOut& left_out_;
};

// The fields of one written line: level, tag and value.
struct WrittenFields {
  unsigned level = 0;
  std::string_view tag;
  std::string_view value;
};

std::optional<WrittenFields> written_fields(std::string_view line) {
  WrittenFields out;
  std::size_t i = 0;
  while (i < line.size() && is_digit(line[i])) out.level = out.level * 10 + static_cast<unsigned>(line[i++] - '0');
  if (i == 0 || i >= line.size()) return std::nullopt;
  ++i;
  // Identifiers and tags are a few bytes: they are walked byte by byte.
  auto space_from = [&](std::size_t from) {
    while (from < line.size() && line[from] != ' ') ++from;
    return from;
  };
  if (i < line.size() && line[i] == '@') {
    const std::size_t space = space_from(i);
    if (space == line.size()) return std::nullopt;
    i = space + 1;
  }
  const std::size_t space = space_from(i);
  out.tag = line.substr(i, space - i);
  if (space < line.size()) out.value = line.substr(space + 1);
  return out;
}

// Whether a line of the written records needs another form. The tags above
// each line are kept by level; nothing below an extension tag is looked at.
bool any_line_needs_form(std::string_view text) {
  std::array<LineTag, max_node_level + 2> above{};  // each tag's key made once, for the lines below it
  std::optional<LineContext> pending;               // the line before, until the next tells whether it has children
  unsigned pending_level = 0;
  unsigned extension_level = max_node_level + 1;  // lines deeper than an extension line are its own
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t lf = text.find('\n', pos);
    if (lf == std::string_view::npos) lf = text.size();
    const auto fields = written_fields(text.substr(pos, lf - pos));
    pos = lf + 1;
    // Read back, a line deeper than a node can be would be lost: such a
    // record stays as it was written.
    if (!fields || fields->level > max_node_level) return false;
    if (pending) {
      pending->has_children = fields->level > pending_level;
      if (needs_form(*pending)) return true;
      pending.reset();
    }
    const unsigned level = fields->level;
    if (level <= extension_level) extension_level = max_node_level + 1;
    above[level] = fields->tag;
    if (extension_level <= max_node_level || fields->tag == "CONT"sv) continue;
    if (text::starts_with(fields->tag, "_")) {
      extension_level = level;
      continue;
    }
    pending = LineContext{above[level], fields->value, level > 0 ? above[level - 1] : LineTag{},
                          level > 1 ? above[level - 2] : LineTag{}, false};
    pending_level = level;
  }
  return pending && needs_form(*pending);
}

}  // namespace

bool is_gedcom551_only_tag(std::string_view tag) { return gedcom551_only_tags.contains(tag); }

void conform_records_to_gedcom7(GedcomLineWriter& w, std::size_t first_byte, Gedcom7LeftOut& left_out) {
  const std::string_view written = std::string_view(w.text).substr(first_byte);
  if (written.empty() || !any_line_needs_form(written)) return;
  auto parsed = lex_gedcom_lines("0 HEAD\n" + std::string(written), true);
  if (!parsed) return;
  Gedcom7Forms forms(left_out);
  for (Node& record : parsed->records) forms.record(record);
  w.text.resize(first_byte);
  for (const Node& record : parsed->records) write_kept_node(w, 0, record);
}

std::vector<std::string> left_out_warnings(const Gedcom7LeftOut& left_out) {
  std::vector<std::string> out;
  if (left_out.lines.empty()) return out;
  std::size_t total = 0;
  std::string what;
  for (const auto& [path, count] : left_out.lines) {
    total += count;
    what += (what.empty() ? "" : ", ") + path + " (" + std::to_string(count) + ")";
  }
  out.push_back("GEDCOM 7.0: " + std::to_string(total) + " line" + (total == 1 ? "" : "s") +
                " that 7.0 has no form for " + (total == 1 ? "was" : "were") + " left out of the file: " + what + ".");
  return out;
}

}  // namespace qvl::gedcom
