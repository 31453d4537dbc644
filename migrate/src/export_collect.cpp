// The export collection: the tree's records cut down to what the user may
// export and asked for, written as they are made. In this order for each
// record: the masking of a privatized tree, private media descriptions, the
// note rules, the filters of the options (scope, privatized living
// persons, stand-alone citations, notes, sources, media); then the report
// lines. The records other than persons and families are collected first
// and written last, once the persons and families have shown which
// sources they cite. Only the records in memory change; the tree is read,
// never written.
#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "export_records.hpp"
#include "export_sorted_ids.hpp"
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

void keep_schema_header_extensions(gedcom::GedcomDocument& document) {
  std::erase_if(document.header_extensions, [](const gedcom::Node& node) { return node.tag != "SCHMA"; });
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
// whatever the tree holds.
void mask_privatized_records(gedcom::GedcomDocument& document) {
  document.unknown_records.clear();
  keep_schema_header_extensions(document);
}

// A living person of a privatized tree keeps only its placeholder name,
// and its parent links say nothing of how it is related.
void mask_privatized_person(gedcom::GIndividual& person) {
  person.names = {store::living_display_name(person.names)};
  person.extras = {};
  for (auto& media : person.media) media.link_lines.clear();
  each_citation_media(person.citations, [](gedcom::GMediaObject& media) { media.link_lines.clear(); });
  for (auto& link : person.child_of) link.pedigree.reset();
}

// The relation words of the family's children that are among `living`
// say how they are related: they go.
template <class IsLiving>
void strip_child_relations(gedcom::GFamily& family, IsLiving&& is_living) {
  std::size_t n = std::min(family.children.size(), family.child_relations.size());
  for (std::size_t k = 0; k < n; ++k)
    if (is_living(family.children[k])) family.child_relations[k] = {};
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
[[nodiscard]] std::expected<IdSet, std::string> scope_selection(store::TreeDocument& doc,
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
  return selected;
}

std::string plural(std::size_t n) { return n == 1 ? "" : "s"; }

// Descriptions that came from a private note are left out under
// exclude_private; the media items are gathered in `dropped`, for a warning
// that counts each once.
using DroppedDescriptions = std::set<std::optional<std::string>>;

void drop_private_description(gedcom::GMediaObject& media, DroppedDescriptions& dropped) {
  if (!media.extras.description_private.value_or(false)) return;
  if (media.description) dropped.insert(media.id);
  media.description.reset();
}

void drop_private_media_descriptions(gedcom::GedcomDocument& document, DroppedDescriptions& dropped) {
  auto drop = [&](gedcom::GMediaObject& media) { drop_private_description(media, dropped); };
  for (auto& media : document.media) drop(media);
  each_citation_media(document.citations, drop);
  for (auto& source : document.sources)
    for (auto& media : source.media) drop(media);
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

// The scope's part of the filters for a family: partners and children
// outside it go; the family itself goes when fewer than two members stay
// (settled before any person is written, see written_families).
void apply_scope(gedcom::GFamily& family, const IdSet& scope) {
  auto in_scope = [&](const std::string& xref) {
    auto id = id_of_xref(xref);
    return id && scope.count(*id) && individual_xref(*id) == xref;
  };
  if (family.husband && !in_scope(*family.husband)) family.husband.reset();
  if (family.wife && !in_scope(*family.wife)) family.wife.reset();
  for (std::size_t k = family.children.size(); k-- > 0;) {
    if (in_scope(family.children[k])) continue;
    family.children.erase(family.children.begin() + static_cast<std::ptrdiff_t>(k));
    if (k < family.child_relations.size())
      family.child_relations.erase(family.child_relations.begin() + static_cast<std::ptrdiff_t>(k));
  }
}

// The same for a person: its links to families that go, go too.
void apply_scope(gedcom::GIndividual& person, const XrefSet& families) {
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

// A person presumed living keeps only its placeholder name and its links.
void mask_presumed_living(gedcom::GIndividual& person) {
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
  for (auto& link : person.child_of) link.pedigree.reset();
}

// A family of a partner presumed living keeps only its members.
void mask_presumed_living(gedcom::GFamily& family) {
  family.extras = {};
  family.events.clear();
  family.notes.clear();
  family.notes_private.clear();
  family.media_files.clear();
  family.media.clear();
  family.citations.clear();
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

// The sources a record cites.
template <class Record>
void add_cited_sources(const Record& record, XrefSet& cited) {
  auto cite = [&](const std::vector<gedcom::GCitationRecord>& citations) {
    for (const auto& citation : citations)
      if (citation.source_xref) cited.insert(*citation.source_xref);
  };
  cite(record.citations);
  for (const auto& event : record.events) cite(event.citations);
}

// Only the sources the written records cite stay, and only the
// repositories those sources name.
void retain_cited_sources(gedcom::GedcomDocument& document, const XrefSet& cited) {
  std::erase_if(document.sources, [&](const gedcom::GSource& s) { return !cited.count(s.xref); });
  XrefSet named;
  for (const auto& source : document.sources)
    if (source.repository) named.insert(*source.repository);
  std::erase_if(document.repositories, [&](const gedcom::GRepository& r) { return !named.count(r.xref); });
}

// The option filters on the records other than persons and families, in
// their fixed order (the letters name the steps; those of the persons and
// families are in RecordCollection).
void filter_other_records(gedcom::GedcomDocument& document, const ExportOptions& options, bool scoped) {
  // A: whenever something is left out, kept records (which may hold shared
  // notes or persons) and header lines other than the schema go.
  if (scoped || !options.include_notes || options.privatize_living || options.exclude_private) {
    document.unknown_records.clear();
    keep_schema_header_extensions(document);
  }
  if (scoped) document.media.clear();                                                              // B
  if (scoped || options.privatize_living || !options.include_sources) document.citations.clear();  // D, E
  if (!options.include_media)                                                                      // F
    for (auto& citation : document.citations) citation.media.clear();
  if (!options.include_notes) {  // I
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
  }
}

// Every media list of a person or family, its citations, its events and
// their citations.
template <class Record, class Each>
void each_record_media_list(Record& record, Each&& each) {
  auto citations = [&](std::vector<gedcom::GCitationRecord>& list) {
    for (auto& citation : list) each(citation.media);
  };
  each(record.media);
  citations(record.citations);
  for (auto& event : record.events) {
    each(event.media);
    citations(event.citations);
  }
}

// Every media list of the records other than persons and families.
template <class Each>
void each_other_media_list(gedcom::GedcomDocument& document, Each&& each) {
  each(document.media);
  for (auto& citation : document.citations) each(citation.media);
  for (auto& source : document.sources) each(source.media);
}

// The persons and families an export writes, known before the first is
// written: what the file's identifiers and the report lines look up.
struct WrittenPeople {
  SortedIds persons;
  SortedIds families;
  std::vector<bool> family_written;  // by family index
  XrefSet family_xrefs;              // only for a scoped export: what the persons' links keep

  // Whether the record with this cross-reference ("I12", "F3") is written.
  bool holds(std::string_view xref) const {
    if (xref.size() < 2 || (xref.front() != 'I' && xref.front() != 'F')) return false;
    std::int64_t id = 0;
    auto [end, error] = std::from_chars(xref.data() + 1, xref.data() + xref.size(), id);
    if (error != std::errc() || end != xref.data() + xref.size()) return false;
    const bool person = xref.front() == 'I';
    if ((person ? individual_xref(id) : "F" + std::to_string(id)) != xref) return false;
    return person ? persons.contains(id) : families.contains(id);
  }
};

// The written persons and families: all of them, or under a scope the
// persons in it and the families with at least two of their members in it.
WrittenPeople written_people(const PeopleRecords& people, const std::optional<IdSet>& scope) {
  WrittenPeople written;
  for (std::size_t k = 0; k < people.person_count(); ++k)
    if (!scope || scope->count(people.person_id(k))) written.persons.add(people.person_id(k));
  written.family_written.assign(people.family_count(), true);
  for (std::size_t k = 0; k < people.family_count(); ++k) {
    const FamilyMembers members = people.family_members(k);
    if (scope) {
      std::size_t kept = (members.husband && scope->count(*members.husband) ? 1 : 0) +
                         (members.wife && scope->count(*members.wife) ? 1 : 0);
      for (std::int64_t child : members.children) kept += scope->count(child);
      written.family_written[k] = kept >= 2;
      if (kept >= 2) written.family_xrefs.insert("F" + std::to_string(members.id));
    }
    if (written.family_written[k]) written.families.add(members.id);
  }
  written.persons.finish();
  written.families.finish();
  return written;
}

std::int32_t this_utc_year() {
  auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return static_cast<int>(std::chrono::year_month_day(today).year());
}

// Whether a person's cross-reference names one of these persons.
bool names_one_of(const IdSet& ids, const std::string& xref) {
  auto id = id_of_xref(xref);
  return id && ids.count(*id) && individual_xref(*id) == xref;
}

// The steps each person and family goes through before it is written, in
// the collection's order, and what they gather for the records written
// last and for the report lines.
class RecordCollection {
 public:
  RecordCollection(const ExportOptions& options, const IdSet* privatized, const std::optional<IdSet>& scope,
                   const WrittenPeople& written, const MediaFit& fit)
      : options_(options),
        rules_(options),
        privatized_(privatized),
        scope_(scope),
        written_(written),
        fit_(fit),
        year_(options.current_year.value_or(this_utc_year())),
        retain_cited_(options.include_sources && (scope || options.privatize_living)) {}

  const NoteRules& rules() const { return rules_; }
  DroppedDescriptions& dropped() { return dropped_; }
  bool retains_cited_sources() const { return retain_cited_; }
  const XrefSet& cited() const { return cited_; }

  // A person with the facts its living test looks at.
  void collect(gedcom::GIndividual& person, std::int64_t id, const std::vector<LivingFact>& evidence) {
    if (privatized_ && privatized_->count(id)) mask_privatized_person(person);
    drop_private_descriptions(person);
    rules_.person_or_family(person);
    if (scope_) apply_scope(person, written_.family_xrefs);
    if (options_.privatize_living && presumed_living(evidence, year_)) {
      presumed_living_.insert(id);
      mask_presumed_living(person);
    }
    finish(person);
  }

  // A family, once every person is collected.
  void collect(gedcom::GFamily& family) {
    if (privatized_)
      strip_child_relations(family, [&](const std::string& xref) { return names_one_of(*privatized_, xref); });
    drop_private_descriptions(family);
    rules_.person_or_family(family);
    if (scope_) apply_scope(family, *scope_);
    if (options_.privatize_living) {
      auto living = [&](const std::string& xref) { return names_one_of(presumed_living_, xref); };
      strip_child_relations(family, living);
      if ((family.husband && living(*family.husband)) || (family.wife && living(*family.wife)))
        mask_presumed_living(family);
    }
    finish(family);
  }

 private:
  template <class Record>
  void drop_private_descriptions(Record& record) {
    if (options_.exclude_private)
      each_record_media(record, [&](gedcom::GMediaObject& media) { drop_private_description(media, dropped_); });
  }

  template <class Record>
  void finish(Record& record) {
    strip_record_parts(record, options_);
    if (retain_cited_) add_cited_sources(record, cited_);
    each_record_media_list(record, fit_);
  }

  const ExportOptions& options_;
  const NoteRules rules_;
  const IdSet* privatized_;            // the living persons of a privatized tree, when it is one
  const std::optional<IdSet>& scope_;  // the persons of a scoped export
  const WrittenPeople& written_;
  const MediaFit& fit_;
  const std::int32_t year_;      // the year "living" is judged against
  const bool retain_cited_;      // only cited sources are written
  DroppedDescriptions dropped_;  // media items whose description went
  XrefSet cited_;                // the sources the written records cite
  IdSet presumed_living_;        // the persons masked as presumed living
};

}  // namespace

std::expected<ExportPreview, std::string> write_export_text(store::TreeDocument& doc, const ExportOptions& options,
                                                            const gedcom::GedcomHeaderInfo& header, const MediaFit& fit,
                                                            ExportTextTarget* target) {
  auto living = store::living_person_ids(doc);
  if (!living) return std::unexpected(store::format_store_error(living.error()));
  const bool privacy_active = living->has_value() || options.privatize_living || options.exclude_private;
  auto built = write_export_records(doc, options.exclude_private, privacy_active);
  if (!built) return std::unexpected(built.error());
  gedcom::GedcomDocument& other = built->document;
  PeopleRecords& people = built->people;
  std::vector<LeftOutDetail>& left_out = built->left_out;
  const IdSet* privatized = *living ? &**living : nullptr;
  if (privatized) mask_privatized_records(other);

  std::optional<IdSet> scope;
  if (!options.scope.people.empty()) {
    auto selected = scope_selection(doc, options);
    if (!selected) return std::unexpected(selected.error());
    scope = std::move(*selected);
  }
  const WrittenPeople written = written_people(people, scope);
  RecordCollection collection(options, privatized, scope, written, fit);
  if (options.exclude_private) drop_private_media_descriptions(other, collection.dropped());
  collection.rules().citations(other.citations);
  collection.rules().apply(other);
  filter_other_records(other, options, scope.has_value());
  each_other_media_list(other, fit);

  std::vector<std::string> warnings = std::move(other.warnings);
  auto linked_media = std::make_shared<std::unordered_set<std::string>>(std::move(built->linked_media));
  gedcom::GedcomStreamWriter writer(
      std::move(other), header,
      [&written, linked_media](std::string_view xref) {
        return written.holds(xref) || linked_media->count(std::string(xref)) != 0;
      },
      written.persons.size() + written.families.size(),
      target ? gedcom::LineSpill{target->spill_folder()} : gedcom::LineSpill{});
  std::vector<LivingFact> evidence;
  for (std::size_t k = 0; k < people.person_count(); ++k) {
    const std::int64_t id = people.person_id(k);
    if (!written.persons.contains(id)) continue;
    evidence.clear();
    gedcom::GIndividual person = people.build_individual(k, options.privatize_living ? &evidence : nullptr, left_out);
    collection.collect(person, id, evidence);
    writer.write_individual(std::move(person));
  }
  for (std::size_t k = 0; k < people.family_count(); ++k) {
    if (!written.family_written[k]) continue;
    gedcom::GFamily family = people.build_family(k, left_out);
    collection.collect(family);
    writer.write_family(std::move(family));
  }
  people.take_remaining_facts(left_out);
  // Every record is built: what was read for them is given back, to the
  // system too, before the written records come back to be finished.
  { const PeopleRecords spent = std::move(people); }
  ::malloc_trim(0);
  if (collection.retains_cited_sources()) retain_cited_sources(writer.other_records(), collection.cited());

  ExportPreview preview;
  preview.summary.individuals = written.persons.size();
  preview.summary.families = written.families.size();
  preview.summary.sources = writer.other_records().sources.size();
  preview.summary.warnings = std::move(warnings);
  if (const std::size_t n = collection.dropped().size(); n != 0)
    preview.summary.warnings.push_back("Left out the description of " + std::to_string(n) + " media item" + plural(n) +
                                       ": it was imported by a 0.2.0 development build from a GEDCOM NOTE that may "
                                       "have been private.");
  std::map<std::string, std::size_t> left_out_counts;
  for (const auto& detail : left_out)
    if (written.holds(detail.owner)) ++left_out_counts[detail.tag];
  for (const auto& [tag, n] : left_out_counts)
    preview.summary.warnings.push_back("Left out " + std::to_string(n) + " kept GEDCOM detail" + plural(n) + " of " +
                                       tag +
                                       " entries: they were kept by a 0.2.0 development build before each entry was "
                                       "tracked, so the entry they belong to cannot be proven.");
  gedcom::GedcomWriteOutput output;
  if (target) {
    if (auto opened = target->open(); !opened) return std::unexpected(opened.error());
    output = writer.finish([target](std::string_view bytes) { target->write(bytes); });
    if (!output.failure.empty()) target->fail(std::move(output.failure));
  } else {
    output = writer.finish();
  }
  preview.writer_warnings = undeclared_tags_warning(output);
  preview.text = std::move(output.text);
  return preview;
}

}  // namespace qvl::migrate
