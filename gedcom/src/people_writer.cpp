// Writing INDI and FAM records for either version. The two versions differ
// in pedigree words (7.0 has a closed list with OTHER + PHRASE) and in when
// the parent-relation lines _FREL/_MREL are worth writing.
#include "writer_internal.hpp"

#include "name_rule.hpp"

#include <algorithm>

#include "qvl/core/fact_types.hpp"
#include "qvl/core/person_name.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/gedcom/record_writer.hpp"
#include "text.hpp"

namespace qvl::gedcom {

namespace {

std::optional<std::string_view> relation_word(const std::optional<std::string>& relation) {
  if (!relation) return std::nullopt;
  static constexpr std::pair<std::string_view, std::string_view> words[] = {
      {"birth", "Natural"},     {"adopted", "Adopted"}, {"step", "Step"},       {"foster", "Foster"},
      {"guardian", "Guardian"}, {"sealed", "Sealed"},   {"unknown", "Unknown"},
  };
  for (const auto& [text, word] : words)
    if (*relation == text) return word;
  return std::nullopt;
}

void write_pedigree(GedcomLineWriter& w, const std::string& pedigree) {
  std::string_view trimmed = text::trim(pedigree);
  if (trimmed.empty()) return;
  const std::string lower = core::ascii_to_lower(trimmed);
  std::optional<std::string_view> mapped;
  if (lower == "birth"sv)
    mapped = w.gedcom7 ? "BIRTH" : "birth";
  else if (lower == "adopted"sv)
    mapped = w.gedcom7 ? "ADOPTED" : "adopted";
  else if (lower == "foster"sv)
    mapped = w.gedcom7 ? "FOSTER" : "foster";
  else if (lower == "sealed"sv || lower == "sealing"sv)
    mapped = w.gedcom7 ? "SEALING" : "sealing";
  if (mapped) {
    write_plain_value(w, 2, "PEDI", *mapped);
  } else if (w.gedcom7) {
    write_plain_value(w, 2, "PEDI", "OTHER");
    escaped(w, 3, "PHRASE", trimmed);
  } else {
    escaped(w, 2, "PEDI", trimmed);
  }
}

// The kept details without the particles of names whose surname no
// longer starts with them, and without the GIVN lists that no longer name
// the given names: put back, such a line would give the name a piece it
// has lost. None when every kept piece still applies.
std::optional<ExchangeExtras> without_stale_pieces(const GIndividual& p) {
  std::optional<ExchangeExtras> kept;
  for (std::size_t k = 0; k < p.names.size(); ++k) {
    const core::PersonName& name = p.names[k];
    const auto position = static_cast<unsigned>(k);
    auto particle = kept_surname_particle(p.extras, name, position);
    const bool stale_particle = particle && !core::applied_surname_prefix(name.surname.value_or(""), *particle);
    const bool stale_given = !kept_given_list(p.extras, name, position);
    auto is_stale = [&](const Node& line) {
      return (stale_particle && is_particle_line(line)) || (stale_given && is_kept_given_list(line));
    };
    for (std::size_t e = 0; e < p.extras.nested_unknown.size(); ++e) {
      const NestedUnknown& entry = p.extras.nested_unknown[e];
      if (!is_entry_of_name(entry, name, position) ||
          std::none_of(entry.children.begin(), entry.children.end(), is_stale))
        continue;
      if (!kept) kept = p.extras;
      std::erase_if(kept->nested_unknown[e].children, is_stale);
    }
  }
  return kept;
}

// The catalogue's tags that neither GEDCOM version has. A file says such a
// fact as the generic event or fact with its name as TYPE ("1 EVEN" /
// "2 TYPE Arrival"), which is how it came in and how another program
// understands it; only a family's REFNU has a tag of its own, REFN.
bool has_no_gedcom_tag(std::string_view tag) {
  return tag == "ARVL"sv || tag == "DPRT"sv || tag == "MILI"sv || tag == "FSID"sv || tag == "REFNU"sv;
}

void write_fact_by_catalogue_name(GedcomLineWriter& w, const GEvent& e) {
  GEvent generic = e;
  const core::FactClass kind = core::fact_class_for_tag(e.tag);
  generic.tag = kind == core::FactClass::PersonEvent || kind == core::FactClass::RelationshipEvent ? "EVEN" : "FACT";
  if (!generic.event_type) generic.event_type = core::fact_type_name(e.tag);
  write_fact(w, generic);
}

}  // namespace

void write_individual(GedcomLineWriter& w, const GIndividual& p) {
  write_gedcom_line(w, 0, record_head(p.xref, "INDI"), "");
  for (std::size_t k = 0; k < p.names.size(); ++k) {
    const core::PersonName& name = p.names[k];
    // The line as the file wrote it, while it names this name still; else
    // the line built from the name.
    if (auto kept = kept_name_line(p.extras, name, static_cast<unsigned>(k)))
      escaped(w, 1, "NAME", *kept);
    else
      escaped(w, 1, "NAME", core::gedcom_name_value(name));
    const std::string_view particle = kept_surname_particle(p.extras, name, static_cast<unsigned>(k)).value_or("");
    if (name.given)
      escaped(w, 2, "GIVN", kept_given_list(p.extras, name, static_cast<unsigned>(k)).value_or(*name.given));
    if (name.surname) escaped(w, 2, "SURN", core::surname_proper(*name.surname, particle));
    if (name.suffix) escaped(w, 2, "NSFX", *name.suffix);
    if (auto applied = core::applied_surname_prefix(name.surname.value_or(""), particle))
      escaped(w, 2, "SPFX", *applied);
    // The program's prefix is a title before the given names: GEDCOM's
    // NPFX; SPFX is the surname's particle.
    if (name.prefix) escaped(w, 2, "NPFX", *name.prefix);
    if (name.nickname) escaped(w, 2, "NICK", *name.nickname);
  }
  switch (p.sex) {
    case core::Sex::Male: write_plain_value(w, 1, "SEX", "M"); break;
    case core::Sex::Female: write_plain_value(w, 1, "SEX", "F"); break;
    case core::Sex::Other: write_plain_value(w, 1, "SEX", "X"); break;
    case core::Sex::Unknown: break;
  }
  write_media_links(w, 1, p.media);
  write_citations(w, 1, p.citations);
  for (const GEvent& e : p.events) {
    if (has_no_gedcom_tag(e.tag))
      write_fact_by_catalogue_name(w, e);
    else
      write_fact(w, e);
  }
  for (std::size_t i = 0; i < p.notes.size(); ++i) {
    escaped(w, 1, "NOTE", p.notes[i]);
    if (i < p.notes_private.size() && p.notes_private[i]) write_gedcom_line(w, 2, "_QVL_PRIVATE", "Y");
  }
  for (std::size_t i = 0; i < p.note_refs.size(); ++i) {
    write_plain_value(w, 1, w.gedcom7 ? "SNOTE" : "NOTE", record_pointer(p.note_refs[i]));
    if (i < p.note_refs_private.size() && p.note_refs_private[i]) write_gedcom_line(w, 2, "_QVL_PRIVATE", "Y");
  }
  for (std::size_t i = 0; i < p.spouse_of.size(); ++i) {
    write_plain_value(w, 1, "FAMS", record_pointer(p.spouse_of[i]));
    if (i < p.spouse_orders.size() && p.spouse_orders[i])
      write_plain_value(w, 2, "_QVL_SPOUSE_ORDER", std::to_string(*p.spouse_orders[i]));
  }
  for (const GChildLink& link : p.child_of) {
    write_plain_value(w, 1, "FAMC", record_pointer(link.family));
    if (link.pedigree) write_pedigree(w, *link.pedigree);
  }
  IdentityMap identities = p.extras.exported_identities;
  if (!p.names.empty() &&
      std::all_of(p.names.begin(), p.names.end(), [](const core::PersonName& n) { return n.id.has_value(); })) {
    std::vector<std::int64_t> ids;
    for (const auto& n : p.names) ids.push_back(*n.id);
    identities["NAME"] = std::move(ids);
  }
  const std::optional<ExchangeExtras> current = without_stale_pieces(p);
  write_source_extensions(w, 1, current ? *current : p.extras, false, identities);
}

void write_family(GedcomLineWriter& w, const GFamily& f) {
  write_gedcom_line(w, 0, record_head(f.xref, "FAM"), "");
  if (f.husband) write_plain_value(w, 1, "HUSB", record_pointer(*f.husband));
  if (f.wife) write_plain_value(w, 1, "WIFE", record_pointer(*f.wife));
  for (std::size_t i = 0; i < f.children.size(); ++i) {
    write_plain_value(w, 1, "CHIL", record_pointer(f.children[i]));
    if (i >= f.child_relations.size()) continue;
    auto father = relation_word(f.child_relations[i].father);
    auto mother = relation_word(f.child_relations[i].mother);
    const bool write = w.gedcom7 ? (father && mother && *father != *mother)
                                 : ((father && *father != "Natural"sv) || (mother && *mother != "Natural"sv));
    if (!write) continue;
    if (father) write_plain_value(w, 2, "_FREL", *father);
    if (mother) write_plain_value(w, 2, "_MREL", *mother);
  }
  write_media_links(w, 1, f.media);
  write_citations(w, 1, f.citations);
  for (const GEvent& e : f.events) {
    if (e.tag == "REFNU"sv) {
      GEvent copy = e;
      copy.tag = "REFN";
      write_fact(w, copy);
    } else if (has_no_gedcom_tag(e.tag)) {
      write_fact_by_catalogue_name(w, e);
    } else {
      write_fact(w, e);
    }
  }
  for (std::size_t i = 0; i < f.notes.size(); ++i) {
    escaped(w, 1, "NOTE", f.notes[i]);
    if (i < f.notes_private.size() && f.notes_private[i]) write_gedcom_line(w, 2, "_QVL_PRIVATE", "Y");
  }
  write_source_extensions(w, 1, f.extras, false, f.extras.exported_identities);
}

}  // namespace qvl::gedcom
