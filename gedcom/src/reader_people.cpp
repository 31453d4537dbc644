// Reading INDI and FAM records and the fact lines they share. A person's own
// NOTE lines keep their shared-note pointers (the importer links them); deeper
// references were already replaced by the note's text when the records were
// prepared. Facts the catalogue does not know are still facts.
#include "reader_people.hpp"

#include "name_rule.hpp"
#include "occurrence_events.hpp"

#include "qvl/core/fact_types.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"
#include "reader_internal.hpp"
#include "text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>

namespace qvl::gedcom {

namespace {

// How a person's direct line is read.
enum class PersonLine : std::uint8_t {
  Fact,      // any tag not named below, the catalogue's or not
  Note,      // NOTE: inline text or a shared-note reference
  Media,     // OBJE
  Name,      // NAME
  Sex,       // SEX (the first one counts)
  ChildOf,   // FAMC
  SpouseOf,  // FAMS
  Citation,  // SOUR
  Kept,      // kept whole as an unknown line (or a web link)
  Ignored,   // read by the extras or dropped (CHAN)
};

// Called for every line of every person, twice: a switch on the length
// turns the tests into compares of a few bytes each.
PersonLine person_line(std::string_view tag) {
  switch (tag.size()) {
    case 3:
      if (is_tag(tag, "SEX")) return PersonLine::Sex;
      if (is_tag(tag, "WWW") || is_tag(tag, "RFN") || is_tag(tag, "RIN") || is_tag(tag, "UID")) return PersonLine::Kept;
      return PersonLine::Fact;
    case 4:
      if (is_tag(tag, "NAME")) return PersonLine::Name;
      if (is_tag(tag, "NOTE")) return PersonLine::Note;
      if (is_tag(tag, "OBJE")) return PersonLine::Media;
      if (is_tag(tag, "FAMC")) return PersonLine::ChildOf;
      if (is_tag(tag, "FAMS")) return PersonLine::SpouseOf;
      if (is_tag(tag, "SOUR")) return PersonLine::Citation;
      if (is_tag(tag, "CHAN")) return PersonLine::Ignored;
      if (is_tag(tag, "ALIA") || is_tag(tag, "RESN") || is_tag(tag, "ANCI") || is_tag(tag, "DESI") ||
          is_tag(tag, "SUBM") || is_tag(tag, "_WWW") || is_tag(tag, "_UID") || is_tag(tag, "_UPD"))
        return PersonLine::Kept;
      return PersonLine::Fact;
    default: {
      static constexpr std::string_view read_by_extras[] = {
          "_QVL_FIELDS",          "_QVL_TEMPLATE",         "_QVL_INCLUDE_WEB",    "_QVL_CITATION_WWW",
          "_QVL_INCLUDE_TEXT",    "_QVL_REFERENCE_NOTE",   "_QVL_FULL_REFERENCE", "_QVL_SHORT_REFERENCE",
          "_QVL_NATIVE_TEMPLATE", "_QVL_CITATION_GUIDANCE"};
      if (text::starts_with(tag, "_QVL_") && text::tag_in(tag, read_by_extras)) return PersonLine::Ignored;
      return PersonLine::Fact;
    }
  }
}

// Every direct line of a person is the reader's except the kept ones.
bool is_understood_person_line(std::string_view tag) { return person_line(tag) != PersonLine::Kept; }

// Whether a person's fact is an attribute the catalogue lacks; it is listed
// in the custom facts too. A catalogue tag written in another letter case
// counts as such an attribute when the catalogue's row is one.
bool is_custom_attribute(std::string_view tag) {
  if (is_tag(tag, "ASSO")) return false;
  const core::BuiltinFactType* row = core::find_builtin_fact_type(tag);
  if (row == nullptr) return true;
  return row->fact_class == core::FactClass::PersonAttribute && row->tag != tag;
}

std::optional<std::string> text_of(const Node* line) { return line ? node_value_text(*line) : std::nullopt; }

// The first line of a tag among the lines: keeps the first one seen.
void note_first(const Node*& first, const Node& line) {
  if (!first) first = &line;
}

std::optional<std::uint32_t> parse_spouse_order(const Node& fams) {
  const Node* line = first_child(fams, "_QVL_SPOUSE_ORDER");
  if (!line) return std::nullopt;
  std::string_view v = text::trim(raw_value(*line));
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  std::uint32_t n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (v.empty() || ec != std::errc{} || p != v.data() + v.size() || n == 0) return std::nullopt;
  return n;
}

std::optional<GChildLink> read_child_of_link(const Node& famc) {
  auto target = pointer_target(raw_value(famc));
  if (!target) return std::nullopt;
  GChildLink link{std::move(*target), child_text(famc, "PEDI")};
  if (link.pedigree && core::ascii_iequals(text::trim(*link.pedigree), "other")) {
    const Node* pedi = first_child(famc, "PEDI");
    if (const Node* phrase = first_child(*pedi, "PHRASE"))
      if (auto t = node_value_text(*phrase)) link.pedigree = std::move(t);
  }
  return link;
}

GChildRelation read_child_relation(const Node& chil) {
  GChildRelation r;
  for (const Node& s : chil.children) {
    if (!r.father && is_tag(s.tag, "_FREL")) r.father = canonical_pedigree_word(s);
    if (!r.mother && is_tag(s.tag, "_MREL")) r.mother = canonical_pedigree_word(s);
  }
  return r;
}

// One OBJE line of a record: its link, and the text of its first FILE.
void read_media_line(const Node& line, std::vector<GMediaObject>& media, std::vector<std::string>& media_files) {
  if (const Node* file = first_child(line, "FILE"))
    if (auto t = node_value_text(*file)) media_files.push_back(std::move(*t));
  if (auto link = read_media_link(line)) media.push_back(std::move(*link));
}

// What a fact line's reader maps itself: TYPE of the generic facts, and
// TEXT where the line has no text of its own.
constexpr std::string_view event_understood[] = {"DATE", "PLAC", "NOTE", "SOUR", "OBJE"};
constexpr std::string_view event_understood_type[] = {"DATE", "PLAC", "NOTE", "SOUR", "OBJE", "TYPE"};
constexpr std::string_view event_understood_text[] = {"DATE", "PLAC", "NOTE", "SOUR", "OBJE", "TEXT"};
constexpr std::string_view event_understood_both[] = {"DATE", "PLAC", "NOTE", "SOUR", "OBJE", "TYPE", "TEXT"};

std::span<const std::string_view> event_understood_tags(bool generic, bool own_text) {
  using Tags = std::span<const std::string_view>;
  if (generic) return own_text ? Tags(event_understood_type) : Tags(event_understood_both);
  return own_text ? Tags(event_understood) : Tags(event_understood_text);
}

void read_gedcom_event_into(const Node& line, GEvent& e) {
  e.tag = line.tag;
  auto own_text = node_value_text(line);
  const bool has_own_text = own_text.has_value();
  const bool generic = is_tag(line.tag, "EVEN") || is_tag(line.tag, "FACT");
  const Node *date = nullptr, *place = nullptr, *type = nullptr, *text_line = nullptr;
  std::vector<std::string> notes;
  bool notes_private = false;
  std::optional<unsigned> first_note;
  unsigned position = 0;
  for (const Node& s : line.children) {
    const std::string& tag = s.tag;
    if (is_tag(tag, "DATE")) {
      note_first(date, s);
    } else if (is_tag(tag, "PLAC")) {
      note_first(place, s);
    } else if (is_tag(tag, "SOUR")) {
      import_gedcom_citation_into(s, e.citations.emplace_back());
    } else if (is_tag(tag, "NOTE")) {
      const unsigned p = position++;
      auto t = node_value_text(s);
      if (!t) continue;
      if (!first_note) first_note = p;
      notes_private = notes_private || is_marked_private(s);
      notes.push_back(std::move(*t));
    } else if (is_tag(tag, "OBJE")) {
      if (auto link = read_media_link(s)) e.media.push_back(std::move(*link));
    } else if (is_tag(tag, "TYPE")) {
      note_first(type, s);
    } else if (is_tag(tag, "TEXT")) {
      note_first(text_line, s);
    }
  }
  // An event whose line takes only "Y" has its description on its TYPE,
  // where this program writes it too.
  const bool type_as_value = !has_own_text && !text_line && type && !generic && is_occurrence_event(line.tag);
  e.value = has_own_text ? std::move(own_text) : text_of(type_as_value ? type : text_line);
  if (date) {
    e.date = date_with_phrase(*date);
    if (!e.date) e.date = node_value_text(*date);
  }
  e.place = text_of(place);
  if (generic) e.event_type = text_of(type);
  e.note = join_with_blank_lines(notes);
  read_exchange_extras_into(line, UnderstoodTags{event_understood_tags(generic, has_own_text)}, e.extras);
  // The TYPE read as the description is no kept line; later TYPE lines are.
  if (type_as_value) {
    auto used = std::ranges::find_if(e.extras.unknown, [](const Node& kept) { return is_tag(kept.tag, "TYPE"); });
    if (used != e.extras.unknown.end()) e.extras.unknown.erase(used);
  }
  e.extras.note_private = notes_private;
  if (first_note) e.extras.note_positions = {*first_note};
}

// The targets of a family's HUSB or WIFE lines: only the first two decide
// the partners, the others are counted.
struct PartnerLines {
  std::array<std::string, 2> first;
  std::size_t count = 0;

  void add(std::string target) {
    if (count < first.size()) first[count] = std::move(target);
    ++count;
  }
};

// The lines of a family its reader maps by name; the family facts are
// understood by rule.
constexpr std::string_view family_understood[] = {"HUSB", "WIFE", "CHIL", "NOTE", "OBJE", "SOUR"};

}  // namespace

GEvent read_gedcom_event(const Node& line) {
  GEvent e;
  read_gedcom_event_into(line, e);
  return e;
}

void read_individual(const Node& record, const SharedNoteTable& shared_notes, GIndividual& p) {
  p.xref = record.xref ? strip_at_signs(*record.xref) : std::string();
  // Facts are large; one allocation holds them all.
  p.events.reserve(static_cast<std::size_t>(std::ranges::count_if(
      record.children, [](const Node& line) { return person_line(line.tag) == PersonLine::Fact; })));
  std::optional<json::Writer> custom;  // made at the first custom fact; most persons have none
  unsigned note_counter = 0;
  std::size_t name_index = 0;
  bool sex_seen = false;
  for (const Node& line : record.children) {
    const std::string& tag = line.tag;
    switch (person_line(tag)) {
      case PersonLine::Kept:
      case PersonLine::Ignored: break;
      case PersonLine::Note: {
        const unsigned position = note_counter++;
        const std::string_view raw = raw_value(line);
        if (raw == "@VOID@"sv) break;
        if (auto target = pointer_target(raw)) {
          bool is_private = is_marked_private(line);
          if (!is_private) {
            auto it = shared_notes.find(*target);
            is_private = it != shared_notes.end() && it->second.is_private;
          }
          p.note_refs.push_back(std::move(*target));
          p.extras.note_ref_positions.push_back(position);
          p.note_refs_private.push_back(is_private);
        } else if (auto t = node_value_text(line)) {
          p.notes.push_back(std::move(*t));
          p.extras.note_positions.push_back(position);
          p.notes_private.push_back(is_marked_private(line));
        }
        break;
      }
      case PersonLine::Media: read_media_line(line, p.media, p.media_files); break;
      case PersonLine::Name: p.names.push_back(read_name(line, name_index++)); break;
      case PersonLine::Sex:
        if (!sex_seen) p.sex = line.value ? core::parse_sex_letter(*line.value) : core::Sex::Unknown;
        sex_seen = true;
        break;
      case PersonLine::ChildOf:
        if (auto link = read_child_of_link(line)) p.child_of.push_back(std::move(*link));
        break;
      case PersonLine::SpouseOf:
        if (auto target = pointer_target(raw_value(line))) {
          p.spouse_of.push_back(std::move(*target));
          // The orders are kept only when one is given: the list starts
          // with the first order, behind an empty one for each earlier link.
          auto order = parse_spouse_order(line);
          if (order && p.spouse_orders.empty()) p.spouse_orders.resize(p.spouse_of.size() - 1);
          if (!p.spouse_orders.empty() || order) p.spouse_orders.push_back(order);
        }
        break;
      case PersonLine::Citation: import_gedcom_citation_into(line, p.citations.emplace_back()); break;
      case PersonLine::Fact:
        read_gedcom_event_into(line, p.events.emplace_back());
        if (is_custom_attribute(tag)) {
          if (!custom) custom.emplace().begin_array();
          custom->begin_array();
          custom->value(tag);
          custom->value(node_value_text(line).value_or(""));
          custom->end_array();
        }
        break;
    }
  }
  if (custom) {
    custom->end_array();
    p.custom_facts_json = custom->take();
  }
  read_exchange_extras_into(record, UnderstoodTags{{}, is_understood_person_line}, p.extras);
  keep_name_lines(record, p.names, p.extras);
}

void read_family(const Node& record, GFamily& f) {
  f.xref = record.xref ? strip_at_signs(*record.xref) : std::string();
  PartnerLines husbands, wives;
  unsigned note_position = 0;
  for (const Node& line : record.children) {
    const std::string& tag = line.tag;
    if (is_tag(tag, "HUSB") || is_tag(tag, "WIFE")) {
      if (auto t = pointer_target(raw_value(line))) (is_tag(tag, "HUSB") ? husbands : wives).add(std::move(*t));
    } else if (is_tag(tag, "CHIL")) {
      if (auto t = pointer_target(raw_value(line))) {
        f.children.push_back(std::move(*t));
        f.child_relations.push_back(read_child_relation(line));
      }
    } else if (is_tag(tag, "NOTE")) {
      const unsigned p = note_position++;
      if (auto t = node_value_text(line)) {
        f.notes.push_back(std::move(*t));
        f.notes_private.push_back(is_marked_private(line));
        f.extras.note_positions.push_back(p);
      }
    } else if (is_tag(tag, "OBJE")) {
      read_media_line(line, f.media, f.media_files);
    } else if (is_tag(tag, "SOUR")) {
      import_gedcom_citation_into(line, f.citations.emplace_back());
    } else if (is_family_fact_tag(tag)) {
      GEvent& e = f.events.emplace_back();
      read_gedcom_event_into(line, e);
      if (is_tag(e.tag, "REFN")) e.tag = "REFNU";
    }
  }
  if (husbands.count > 0)
    f.husband = std::move(husbands.first[0]);
  else if (wives.count >= 2)
    f.husband = wives.first[0];
  if (husbands.count == 0 && wives.count >= 2)
    f.wife = std::move(wives.first[1]);
  else if (wives.count > 0)
    f.wife = std::move(wives.first[0]);
  else if (husbands.count >= 2)
    f.wife = std::move(husbands.first[1]);
  read_exchange_extras_into(record, UnderstoodTags{family_understood, is_family_fact_tag}, f.extras);
}

}  // namespace qvl::gedcom
