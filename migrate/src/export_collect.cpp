// The export collection: the document built from the tree, cut down to what
// the user may export and asked for. In this order: the masking of a
// privatized tree, the scope with its relatives, private media
// descriptions, the note rules, the filters of the options (scope,
// privatized living persons, stand-alone citations, notes, sources, media),
// and the report lines. Only the document in memory changes; the tree is
// read, never written.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "export_records.hpp"
#include "qvl/migrate/gedcom_export.hpp"
#include "qvl/store/people/living_test.hpp"
#include "qvl/store/people/person_detail.hpp"
#include "qvl/store/people/privatize.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::migrate {
namespace {

using store::Row;
using store::StoreError;
using XrefSet = std::unordered_set<std::string>;
using IdSet = std::unordered_set<std::int64_t>;

std::string individual_xref(std::int64_t id) { return "I" + std::to_string(id); }

// The person id an individual's cross-reference names: leading "I"s
// dropped, then a signed decimal; nothing for anything else.
std::optional<std::int64_t> id_of_xref(std::string_view xref) {
  while (!xref.empty() && xref.front() == 'I') xref.remove_prefix(1);
  if (!xref.empty() && xref.front() == '+') xref.remove_prefix(1);
  if (xref.empty() || xref == "-") return std::nullopt;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(xref.data(), xref.data() + xref.size(), value);
  if (error != std::errc() || end != xref.data() + xref.size()) return std::nullopt;
  return value;
}

XrefSet person_xrefs(const IdSet& ids) {
  XrefSet out;
  for (std::int64_t id : ids) out.insert(individual_xref(id));
  return out;
}

void keep_schema_header_extensions(gedcom::GedcomDocument& document) {
  std::erase_if(document.header_extensions, [](const gedcom::Node& node) { return node.tag != "SCHMA"; });
}

// The pedigree of these persons' FAMC links and their relation words as
// children of a family say how they are related: both go.
void strip_parentage_details(gedcom::GedcomDocument& document, const XrefSet& persons) {
  for (auto& person : document.individuals)
    if (persons.count(person.xref))
      for (auto& link : person.child_of) link.pedigree.reset();
  for (auto& family : document.families) {
    std::size_t n = std::min(family.children.size(), family.child_relations.size());
    for (std::size_t k = 0; k < n; ++k)
      if (persons.count(family.children[k])) family.child_relations[k] = {};
  }
}

template <class Each>
void each_citation_media(std::vector<gedcom::GCitationRecord>& citations, Each&& each) {
  for (auto& citation : citations)
    for (auto& media : citation.media) each(media);
}

// Every media object of an individual or family, its citations, its events
// and their citations.
template <class Record, class Each>
void each_record_media(Record& record, Each&& each) {
  for (auto& media : record.media) each(media);
  each_citation_media(record.citations, each);
  for (auto& event : record.events) {
    for (auto& media : event.media) each(media);
    each_citation_media(event.citations, each);
  }
}

// The masking of a privatized tree: kept records and header lines go
// whatever the tree holds; living persons keep only their placeholder name.
void mask_privatized(gedcom::GedcomDocument& document, const IdSet& living) {
  document.unknown_records.clear();
  keep_schema_header_extensions(document);
  if (living.empty()) return;
  for (auto& person : document.individuals) {
    auto id = id_of_xref(person.xref);
    if (!id || !living.count(*id)) continue;
    person.names = {store::living_display_name(person.names)};
    person.extras = {};
    for (auto& media : person.media) media.link_lines.clear();
    each_citation_media(person.citations, [](gedcom::GMediaObject& media) { media.link_lines.clear(); });
  }
  strip_parentage_details(document, person_xrefs(living));
}

[[nodiscard]] std::expected<IdSet, std::string> query_private_ids(store::TreeDocument& doc, bool enabled,
                                                                  std::string_view sql) {
  if (!enabled) return IdSet{};
  auto ids = store::collect_rows<std::int64_t>(
      doc, sql, {}, [](const Row& row) { return row.get_i64(0); }, store::StatementSource::Plain);
  if (!ids) return std::unexpected(ids.error().text());
  return IdSet(ids->begin(), ids->end());
}

// One relative of a person as the walks see it.
struct Relative {
  std::int64_t person;
  std::int64_t relationship;
  bool link_private;
};

struct FamilyGraph {
  std::unordered_map<std::int64_t, std::vector<Relative>> parents, children, spouses;
};

[[nodiscard]] std::expected<FamilyGraph, std::string> read_family_graph(store::TreeDocument& doc) {
  FamilyGraph graph;
  auto links = store::for_each_row(
      doc,
      "SELECT cl.child_id, cl.relationship_id, cl.private, r.person1_id, r.person2_id FROM child_link cl "
      "JOIN relationship r ON r.id = cl.relationship_id",
      {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        std::int64_t child = row.get_i64(0).value_or(0), relationship = row.get_i64(1).value_or(0);
        bool link_private = row.get_i64(2).value_or(0) != 0;
        for (int column : {3, 4})
          if (auto parent = row.get_optional_i64(column).value_or(std::nullopt)) {
            graph.parents[child].push_back({*parent, relationship, link_private});
            graph.children[*parent].push_back({child, relationship, link_private});
          }
        return {};
      },
      store::StatementSource::Plain);
  if (!links) return std::unexpected(store::format_store_error(links.error()));
  auto couples = store::for_each_row(
      doc,
      "SELECT id, person1_id, person2_id FROM relationship WHERE person1_id IS NOT NULL AND person2_id IS NOT NULL", {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        std::int64_t id = row.get_i64(0).value_or(0), first = row.get_i64(1).value_or(0),
                     second = row.get_i64(2).value_or(0);
        graph.spouses[first].push_back({second, id, false});
        graph.spouses[second].push_back({first, id, false});
        return {};
      },
      store::StatementSource::Plain);
  if (!couples) return std::unexpected(store::format_store_error(couples.error()));
  return graph;
}

// The persons of the scope with the relatives its flags ask for. Under
// exclude_private a private entry (link, couple or person) is never
// followed; a private person named in the scope stays selected but adds no
// relatives.
[[nodiscard]] std::expected<XrefSet, std::string> scope_selection(store::TreeDocument& doc,
                                                                  const ExportOptions& options) {
  auto private_relationships =
      query_private_ids(doc, options.exclude_private, "SELECT id FROM relationship WHERE private<>0");
  if (!private_relationships) return std::unexpected(private_relationships.error());
  auto private_persons = query_private_ids(doc, options.exclude_private, "SELECT id FROM person WHERE private<>0");
  if (!private_persons) return std::unexpected(private_persons.error());
  IdSet selected;
  for (std::int64_t id : options.scope.people) {
    auto detail = store::load_person_detail(doc, id, false);
    if (!detail) return std::unexpected(store::format_store_error(detail.error()));
    selected.insert(id);
  }
  auto graph = read_family_graph(doc);
  if (!graph) return std::unexpected(graph.error());
  auto skipped = [&](const Relative& entry) {
    return options.exclude_private && (entry.link_private || private_relationships->count(entry.relationship) ||
                                       private_persons->count(entry.person));
  };
  auto walk = [&](const std::unordered_map<std::int64_t, std::vector<Relative>>& edges) {
    std::vector<std::int64_t> stack;
    IdSet visited;
    for (std::int64_t id : options.scope.people)
      if (!private_persons->count(id) && visited.insert(id).second) stack.push_back(id);
    while (!stack.empty()) {
      std::int64_t next = stack.back();
      stack.pop_back();
      auto found = edges.find(next);
      if (found == edges.end()) continue;
      for (const Relative& entry : found->second) {
        if (skipped(entry) || !visited.insert(entry.person).second) continue;
        selected.insert(entry.person);
        stack.push_back(entry.person);
      }
    }
  };
  if (options.scope.ancestors) walk(graph->parents);
  if (options.scope.descendants) walk(graph->children);
  if (options.scope.spouses) {
    const IdSet current = selected;
    for (std::int64_t id : current) {
      if (private_persons->count(id)) continue;
      if (auto found = graph->spouses.find(id); found != graph->spouses.end())
        for (const Relative& entry : found->second)
          if (!skipped(entry)) selected.insert(entry.person);
    }
  }
  return person_xrefs(selected);
}

std::string plural(std::size_t n) { return n == 1 ? "" : "s"; }

// Descriptions that came from a private note are left out under
// exclude_private; the warning counts the media items once each.
void drop_private_media_descriptions(gedcom::GedcomDocument& document) {
  std::set<std::optional<std::string>> dropped;
  auto drop = [&](gedcom::GMediaObject& media) {
    if (!media.extras.description_private.value_or(false)) return;
    if (media.description) dropped.insert(media.id);
    media.description.reset();
  };
  for (auto& media : document.media) drop(media);
  each_citation_media(document.citations, drop);
  for (auto& source : document.sources)
    for (auto& media : source.media) drop(media);
  for (auto& person : document.individuals) each_record_media(person, drop);
  for (auto& family : document.families) each_record_media(family, drop);
  if (!dropped.empty())
    document.warnings.push_back("Left out the description of " + std::to_string(dropped.size()) + " media item" +
                                plural(dropped.size()) +
                                ": it was imported by a 0.2.0 development build from a GEDCOM NOTE that may have "
                                "been private.");
}

bool is_note_tag(std::string_view tag) { return tag == "NOTE" || tag == "SNOTE"; }

void drop_kept_note_structures(std::vector<gedcom::NestedUnknown>& nested) {
  std::erase_if(nested, [](const gedcom::NestedUnknown& entry) { return is_note_tag(entry.tag); });
}

void drop_kept_note_structures_deep(std::vector<gedcom::NestedUnknown>& nested) {
  drop_kept_note_structures(nested);
  for (auto& entry : nested) {
    std::erase_if(entry.children, [](const gedcom::Node& node) { return is_note_tag(node.tag); });
    drop_kept_note_structures_deep(entry.nested);
  }
}

// The note rules. A record whose notes go loses its own note and every kept
// structure that holds a note; a record that keeps its notes but has none
// loses only the kept note structures at the top.
class NoteRules {
 public:
  explicit NoteRules(const ExportOptions& options) : options_(options) {}

  bool drop_all() const { return !options_.include_notes; }
  bool dropped(const gedcom::ExchangeExtras& extras) const {
    return drop_all() || (options_.exclude_private && extras.note_private);
  }

  static void clear_note(gedcom::ExchangeExtras& extras) {
    extras.record_note.reset();
    extras.note_private = false;
    drop_kept_note_structures_deep(extras.nested_unknown);
  }

  void media(gedcom::GMediaObject& media) const {
    if (dropped(media.extras))
      clear_note(media.extras);
    else if (!media.extras.record_note)
      drop_kept_note_structures(media.extras.nested_unknown);
  }

  void citations(std::vector<gedcom::GCitationRecord>& citations) const {
    for (auto& citation : citations) {
      if (dropped(citation.extras)) {
        citation.note.reset();
        clear_note(citation.extras);
      } else if (!citation.note) {
        drop_kept_note_structures(citation.extras.nested_unknown);
      }
      for (auto& media : citation.media) this->media(media);
    }
  }

  void events(std::vector<gedcom::GEvent>& events) const {
    for (auto& event : events) {
      if (dropped(event.extras))
        drop_kept_note_structures_deep(event.extras.nested_unknown);
      else if (!event.note)
        drop_kept_note_structures(event.extras.nested_unknown);
      for (auto& media : event.media) this->media(media);
      citations(event.citations);
    }
  }

  void source(gedcom::GSource& source) const {
    if (dropped(source.extras)) {
      source.notes.clear();
      clear_note(source.extras);
    } else if (source.notes.empty()) {
      drop_kept_note_structures(source.extras.nested_unknown);
    }
    for (auto& media : source.media) this->media(media);
  }

  template <class Record>
  void person_or_family(Record& record) const {
    if (drop_all())
      drop_kept_note_structures_deep(record.extras.nested_unknown);
    else if (record.notes.empty())
      drop_kept_note_structures(record.extras.nested_unknown);
    for (auto& media : record.media) this->media(media);
    citations(record.citations);
    events(record.events);
  }

  void apply(gedcom::GedcomDocument& document) const {
    for (auto& source : document.sources) this->source(source);
    for (auto& repository : document.repositories) {
      if (dropped(repository.extras))
        clear_note(repository.extras);
      else if (!repository.extras.record_note)
        drop_kept_note_structures(repository.extras.nested_unknown);
    }
    for (auto& media : document.media) this->media(media);
    for (auto& person : document.individuals) person_or_family(person);
    for (auto& family : document.families) person_or_family(family);
  }

 private:
  const ExportOptions& options_;
};

// The scope's part of the filters: persons outside it go, with their places
// in families; a family left with fewer than two members goes too, with
// every link to it.
void apply_scope(gedcom::GedcomDocument& document, const XrefSet& scope) {
  std::erase_if(document.individuals, [&](const gedcom::GIndividual& p) { return !scope.count(p.xref); });
  for (auto& family : document.families) {
    if (family.husband && !scope.count(*family.husband)) family.husband.reset();
    if (family.wife && !scope.count(*family.wife)) family.wife.reset();
    for (std::size_t k = family.children.size(); k-- > 0;) {
      if (scope.count(family.children[k])) continue;
      family.children.erase(family.children.begin() + static_cast<std::ptrdiff_t>(k));
      if (k < family.child_relations.size())
        family.child_relations.erase(family.child_relations.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  std::erase_if(document.families, [](const gedcom::GFamily& f) {
    return f.children.size() + (f.husband ? 1 : 0) + (f.wife ? 1 : 0) < 2;
  });
  XrefSet families;
  for (const auto& family : document.families) families.insert(family.xref);
  for (auto& person : document.individuals) {
    std::erase_if(person.child_of, [&](const gedcom::GChildLink& link) { return !families.count(link.family); });
    std::vector<std::string> spouse_of;
    std::vector<std::optional<std::uint32_t>> orders;
    for (std::size_t k = 0; k < person.spouse_of.size(); ++k) {
      if (!families.count(person.spouse_of[k])) continue;
      spouse_of.push_back(person.spouse_of[k]);
      if (k < person.spouse_orders.size()) orders.push_back(person.spouse_orders[k]);
    }
    person.spouse_of = std::move(spouse_of);
    person.spouse_orders = person.spouse_of.size() >= 2 ? std::move(orders) : decltype(orders){};
  }
  document.media.clear();
}

void mask_presumed_living(gedcom::GedcomDocument& document, const LivingEvidence& evidence, std::int32_t year) {
  XrefSet living;
  static const std::vector<LivingFact> no_facts;
  for (auto& person : document.individuals) {
    auto found = evidence.find(person.xref);
    if (!presumed_living(found == evidence.end() ? no_facts : found->second, year)) continue;
    living.insert(person.xref);
    core::PersonName name = store::living_display_name(person.names);
    name.id.reset();
    name.prefix.reset();
    name.suffix.reset();
    name.nickname.reset();
    person.names = {std::move(name)};
    person.events.clear();
    person.notes.clear();
    person.notes_private.clear();
    person.note_refs.clear();
    person.note_refs_private.clear();
    person.media_files.clear();
    person.media.clear();
    person.citations.clear();
    person.custom_facts_json.reset();
    person.extras = {};
  }
  strip_parentage_details(document, living);
  for (auto& family : document.families) {
    if (!(family.husband && living.count(*family.husband)) && !(family.wife && living.count(*family.wife))) continue;
    family.extras = {};
    family.events.clear();
    family.notes.clear();
    family.notes_private.clear();
    family.media_files.clear();
    family.media.clear();
    family.citations.clear();
  }
}

void strip_event_parts(std::vector<gedcom::GEvent>& events, bool drop_notes, bool drop_citations, bool drop_media) {
  for (auto& event : events) {
    if (drop_notes) event.note.reset();
    if (drop_citations) event.citations.clear();
    if (drop_media) event.media.clear();
    for (auto& citation : event.citations) {
      if (drop_notes) citation.note.reset();
      if (drop_media) citation.media.clear();
    }
  }
}

template <class Record>
void strip_record_parts(Record& record, const ExportOptions& options) {
  if (!options.include_notes) {
    record.notes.clear();
    record.notes_private.clear();
    if constexpr (requires { record.note_refs; }) {
      record.note_refs.clear();
      record.note_refs_private.clear();
    }
  }
  if (!options.include_sources) record.citations.clear();
  if (!options.include_media) {
    record.media_files.clear();
    record.media.clear();
  }
  strip_event_parts(record.events, !options.include_notes, !options.include_sources, !options.include_media);
  for (auto& citation : record.citations) {
    if (!options.include_notes) citation.note.reset();
    if (!options.include_media) citation.media.clear();
  }
}

// Only the sources the remaining records cite stay, and only the
// repositories those sources name.
void retain_cited_sources(gedcom::GedcomDocument& document) {
  XrefSet cited;
  auto cite = [&](const std::vector<gedcom::GCitationRecord>& citations) {
    for (const auto& citation : citations)
      if (citation.source_xref) cited.insert(*citation.source_xref);
  };
  auto cite_record = [&](const auto& record) {
    cite(record.citations);
    for (const auto& event : record.events) cite(event.citations);
  };
  for (const auto& person : document.individuals) cite_record(person);
  for (const auto& family : document.families) cite_record(family);
  std::erase_if(document.sources, [&](const gedcom::GSource& s) { return !cited.count(s.xref); });
  XrefSet named;
  for (const auto& source : document.sources)
    if (source.repository) named.insert(*source.repository);
  std::erase_if(document.repositories, [&](const gedcom::GRepository& r) { return !named.count(r.xref); });
}

// The option filters, in their fixed order (the letters name the steps).
void apply_export_filters(gedcom::GedcomDocument& document, const ExportOptions& options,
                          const std::optional<XrefSet>& scope, const LivingEvidence& evidence, std::int32_t year) {
  // A: whenever something is left out, kept records (which may hold shared
  // notes or persons) and header lines other than the schema go.
  if (scope || !options.include_notes || options.privatize_living || options.exclude_private) {
    document.unknown_records.clear();
    keep_schema_header_extensions(document);
  }
  if (scope) apply_scope(document, *scope);                                                       // B
  if (options.privatize_living) mask_presumed_living(document, evidence, year);                   // C
  if (scope || options.privatize_living || !options.include_sources) document.citations.clear();  // D, E
  if (!options.include_media)                                                                     // F
    for (auto& citation : document.citations) citation.media.clear();
  for (auto& person : document.individuals) strip_record_parts(person, options);  // G
  for (auto& family : document.families) strip_record_parts(family, options);     // H
  if (!options.include_notes) {                                                   // I
    document.notes.clear();
    for (auto& source : document.sources) source.notes.clear();
  }
  if (!options.include_media) {  // J
    document.media.clear();
    for (auto& source : document.sources) source.media.clear();
  }
  if (!options.include_sources) {  // K
    document.sources.clear();
    document.repositories.clear();
  } else if (scope || options.privatize_living) {
    retain_cited_sources(document);
  }
}

std::int32_t this_utc_year() {
  auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return static_cast<int>(std::chrono::year_month_day(today).year());
}

}  // namespace

std::expected<gedcom::GedcomDocument, std::string> collect_export_records(store::TreeDocument& doc,
                                                                          const ExportOptions& options) {
  auto living = store::living_person_ids(doc);
  if (!living) return std::unexpected(store::format_store_error(living.error()));
  const bool privacy_active = living->has_value() || options.privatize_living || options.exclude_private;
  auto built = write_export_records(doc, options.exclude_private, privacy_active, options.privatize_living);
  if (!built) return std::unexpected(built.error());
  gedcom::GedcomDocument& document = built->document;
  if (*living) mask_privatized(document, **living);

  std::optional<XrefSet> scope;
  if (!options.scope.people.empty()) {
    auto selected = scope_selection(doc, options);
    if (!selected) return std::unexpected(selected.error());
    scope = std::move(*selected);
  }
  if (options.exclude_private) drop_private_media_descriptions(document);
  NoteRules rules(options);
  rules.citations(document.citations);
  rules.apply(document);
  apply_export_filters(document, options, scope, built->evidence, options.current_year.value_or(this_utc_year()));

  std::map<std::string, std::size_t> left_out;
  if (!built->left_out.empty()) {
    XrefSet owners;
    for (const auto& person : document.individuals) owners.insert(person.xref);
    for (const auto& family : document.families) owners.insert(family.xref);
    for (const auto& detail : built->left_out)
      if (owners.count(detail.owner)) ++left_out[detail.tag];
  }
  for (const auto& [tag, n] : left_out)
    document.warnings.push_back("Left out " + std::to_string(n) + " kept GEDCOM detail" + plural(n) + " of " + tag +
                                " entries: they were kept by a 0.2.0 development build before each entry was "
                                "tracked, so the entry they belong to cannot be proven.");
  return std::move(document);
}

}  // namespace qvl::migrate
