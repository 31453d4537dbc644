// Reading INDI and FAM records and the fact lines they share. A person's own
// NOTE lines keep their shared-note pointers (the importer links them); deeper
// references were already replaced by the note's text when the records were
// prepared. Facts the catalogue does not know are still facts.
#include "reader_people.hpp"

#include "qvl/core/fact_types.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"
#include "reader_internal.hpp"
#include "text.hpp"

#include <charconv>
#include <unordered_set>

namespace qvl::gedcom {

namespace {

bool in(std::string_view tag, std::initializer_list<std::string_view> tags) {
  return text::tag_in(tag, tags);
}

// Whether the catalogue has a row with exactly this tag, letter case included.
bool catalogue_has_tag(std::string_view tag) {
  static const std::unordered_set<std::string> tags = [] {
    std::unordered_set<std::string> out;
    for (const auto& row : core::fact_type_table()) out.emplace(row.tag);
    return out;
  }();
  return tags.contains(std::string(tag));
}

std::optional<std::string> given_or_part(const Node& name, std::string_view tag, std::string_view part) {
  if (auto t = child_text(name, tag)) return t;
  if (!part.empty()) return std::string(part);
  return std::nullopt;
}

core::PersonName read_name(const Node& line, std::size_t index) {
  std::string whole = node_value_text(line).value_or("");
  std::string_view v = text::trim(whole);
  std::string_view given, surname, suffix;
  std::size_t first = v.find('/');
  if (first == std::string_view::npos) {
    given = v;
  } else {
    std::size_t second = v.find('/', first + 1);
    given = text::trim(v.substr(0, first));
    if (second == std::string_view::npos) {
      surname = text::trim(v.substr(first + 1));
    } else {
      surname = v.substr(first + 1, second - first - 1);
      suffix = text::trim(v.substr(second + 1));
    }
  }
  core::PersonName n;
  n.kind = index == 0 ? core::NameKind::Primary : core::NameKind::Alternate;
  n.preferred = index == 0;
  n.given = given_or_part(line, "GIVN", given);
  n.surname = given_or_part(line, "SURN", surname);
  n.suffix = given_or_part(line, "NSFX", suffix);
  n.prefix = child_text(line, "SPFX");
  n.nickname = child_text(line, "NICK");
  return n;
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
    if (!r.father && s.tag == "_FREL"sv) r.father = canonical_pedigree_word(s);
    if (!r.mother && s.tag == "_MREL"sv) r.mother = canonical_pedigree_word(s);
  }
  return r;
}

void read_media_links(const Node& record, std::vector<GMediaObject>& media,
                      std::vector<std::string>* media_files) {
  for (const Node& line : record.children) {
    if (line.tag != "OBJE"sv) continue;
    if (media_files)
      if (const Node* file = first_child(line, "FILE"))
        if (auto t = node_value_text(*file)) media_files->push_back(std::move(*t));
    if (auto link = read_media_link(line)) media.push_back(std::move(*link));
  }
}

}  // namespace

GEvent read_gedcom_event(const Node& line) {
  GEvent e;
  e.tag = line.tag;
  auto own_text = node_value_text(line);
  e.value = own_text ? own_text : child_text(line, "TEXT");
  if (const Node* date = first_child(line, "DATE")) {
    e.date = date_with_phrase(*date);
    if (!e.date) e.date = node_value_text(*date);
  }
  e.place = child_text(line, "PLAC");
  const bool generic = line.tag == "EVEN"sv || line.tag == "FACT"sv;
  if (generic) e.event_type = child_text(line, "TYPE");
  std::vector<std::string> notes;
  bool notes_private = false;
  std::optional<unsigned> first_note;
  unsigned position = 0;
  for (const Node& s : line.children) {
    if (s.tag != "NOTE"sv) continue;
    const unsigned p = position++;
    auto t = node_value_text(s);
    if (!t) continue;
    if (!first_note) first_note = p;
    notes_private = notes_private || is_marked_private(s);
    notes.push_back(std::move(*t));
  }
  e.note = join_with_blank_lines(notes);
  e.citations = read_citations(line.children);
  read_media_links(line, e.media, nullptr);
  std::vector<std::string_view> understood = {"DATE", "PLAC", "NOTE", "SOUR", "OBJE"};
  if (generic) understood.push_back("TYPE");
  if (!own_text) understood.push_back("TEXT");
  e.extras = read_exchange_extras(line, understood);
  e.extras.note_private = notes_private;
  if (first_note) e.extras.note_positions = {*first_note};
  return e;
}

GIndividual read_individual(const Node& record, const SharedNoteTable& shared_notes) {
  GIndividual p;
  p.xref = record.xref ? strip_at_signs(*record.xref) : std::string();
  json::Writer custom;
  bool any_custom = false;
  unsigned note_counter = 0;
  for (const Node& line : record.children) {
    const std::string& tag = line.tag;
    if (in(tag, {"WWW", "SEX", "RFN", "RIN", "UID", "_WWW", "NAME", "FAMC", "FAMS", "CHAN", "ALIA", "RESN",
                 "ANCI", "DESI", "SUBM", "_UID", "_UPD", "SOUR", "_QVL_FIELDS", "_QVL_TEMPLATE",
                 "_QVL_INCLUDE_WEB", "_QVL_CITATION_WWW", "_QVL_INCLUDE_TEXT", "_QVL_REFERENCE_NOTE",
                 "_QVL_FULL_REFERENCE", "_QVL_SHORT_REFERENCE", "_QVL_NATIVE_TEMPLATE",
                 "_QVL_CITATION_GUIDANCE"}))
      continue;
    if (tag == "NOTE"sv) {
      const unsigned position = note_counter++;
      const std::string_view raw = raw_value(line);
      if (raw == "@VOID@"sv) continue;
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
      continue;
    }
    if (tag == "OBJE"sv) continue;  // read with the media links below
    p.events.push_back(read_gedcom_event(line));
    if (tag != "ASSO"sv && core::fact_class_for_tag(tag) == core::FactClass::PersonAttribute &&
        !catalogue_has_tag(tag)) {
      if (!any_custom) custom.begin_array();
      any_custom = true;
      custom.begin_array();
      custom.value(tag);
      custom.value(node_value_text(line).value_or(""));
      custom.end_array();
    }
  }
  if (any_custom) {
    custom.end_array();
    p.custom_facts_json = custom.take();
  }

  std::vector<std::string_view> understood;
  for (const Node& line : record.children)
    if (!in(line.tag, {"_WWW", "_UID", "_UPD", "ALIA", "RESN", "ANCI", "DESI", "SUBM", "WWW", "RIN", "UID", "RFN"}))
      understood.push_back(line.tag);
  auto note_positions = std::move(p.extras.note_positions);
  auto note_ref_positions = std::move(p.extras.note_ref_positions);
  p.extras = read_exchange_extras(record, understood);
  p.extras.note_positions = std::move(note_positions);
  p.extras.note_ref_positions = std::move(note_ref_positions);

  std::size_t name_index = 0;
  bool sex_seen = false;
  bool any_order = false;
  for (const Node& line : record.children) {
    if (line.tag == "NAME"sv) {
      p.names.push_back(read_name(line, name_index++));
    } else if (line.tag == "SEX"sv && !sex_seen) {
      sex_seen = true;
      p.sex = line.value ? core::parse_sex_letter(*line.value) : core::Sex::Unknown;
    } else if (line.tag == "FAMC"sv) {
      if (auto link = read_child_of_link(line)) p.child_of.push_back(std::move(*link));
    } else if (line.tag == "FAMS"sv) {
      if (auto target = pointer_target(raw_value(line))) {
        p.spouse_of.push_back(std::move(*target));
        p.spouse_orders.push_back(parse_spouse_order(line));
        any_order = any_order || p.spouse_orders.back().has_value();
      }
    }
  }
  if (!any_order) p.spouse_orders.clear();
  read_media_links(record, p.media, &p.media_files);
  p.citations = read_citations(record.children);
  return p;
}

GFamily read_family(const Node& record) {
  GFamily f;
  f.xref = record.xref ? strip_at_signs(*record.xref) : std::string();
  std::vector<std::string> husbands, wives;
  for (const Node& line : record.children) {
    if (line.tag == "HUSB"sv || line.tag == "WIFE"sv)
      if (auto t = pointer_target(raw_value(line))) (line.tag == "HUSB"sv ? husbands : wives).push_back(std::move(*t));
  }
  if (!husbands.empty())
    f.husband = husbands[0];
  else if (wives.size() >= 2)
    f.husband = wives[0];
  if (husbands.empty() && wives.size() >= 2)
    f.wife = wives[1];
  else if (!wives.empty())
    f.wife = wives[0];
  else if (husbands.size() >= 2)
    f.wife = husbands[1];

  std::vector<std::string_view> understood = {"HUSB", "WIFE", "CHIL", "NOTE", "OBJE", "SOUR",
                                              "REFN", "EVEN", "FACT", "CENS", "RESI"};
  unsigned note_position = 0;
  std::vector<unsigned> note_positions;
  for (const Node& line : record.children) {
    if (line.tag == "CHIL"sv) {
      if (auto t = pointer_target(raw_value(line))) {
        f.children.push_back(std::move(*t));
        f.child_relations.push_back(read_child_relation(line));
      }
    } else if (line.tag == "NOTE"sv) {
      const unsigned p = note_position++;
      if (auto t = node_value_text(line)) {
        f.notes.push_back(std::move(*t));
        f.notes_private.push_back(is_marked_private(line));
        note_positions.push_back(p);
      }
    } else if (is_family_fact_tag(line.tag)) {
      GEvent e = read_gedcom_event(line);
      if (e.tag == "REFN"sv) e.tag = "REFNU";
      f.events.push_back(std::move(e));
      if (!in(line.tag, {"EVEN", "FACT", "REFN", "CENS", "RESI"})) understood.push_back(line.tag);
    }
  }
  read_media_links(record, f.media, &f.media_files);
  f.citations = read_citations(record.children);
  f.extras = read_exchange_extras(record, understood);
  f.extras.note_positions = std::move(note_positions);
  return f;
}

}  // namespace qvl::gedcom
