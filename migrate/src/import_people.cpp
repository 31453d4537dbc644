// Import of persons (names, facts, notes, citations, media) and of families
// (couples, their facts and status, child links with parent natures, spouse
// orders).
#include <algorithm>
#include <span>
#include <string>
#include <tuple>

#include "import_context.hpp"
#include "primary_mark.hpp"
#include "qvl/core/person_name.hpp"
#include "qvl/gedcom/name_particle.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/migrate/exchange_json.hpp"
#include "qvl/migrate/parentage_checks.hpp"
#include "qvl/store/facts/custom_fact_type.hpp"
#include "qvl/store/facts/fact.hpp"
#include "qvl/store/attachments/note.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/places/place.hpp"
#include "qvl/store/media/portraits.hpp"
#include "qvl/store/families/relationship.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/schema/setting.hpp"
#include "qvl/store/db/tree_document.hpp"

#include <nlohmann/json.hpp>

namespace qvl::migrate::detail {
namespace {

[[nodiscard]] std::expected<std::string, std::string> resolve_import_fact_tag(ImportContext& context,
                                                                              const gedcom::GEvent& event,
                                                                              core::TargetKind owner) {
  if ((event.tag == "EVEN" || event.tag == "FACT") && event.event_type && !trim_text(*event.event_type).empty()) {
    std::string family = owner == core::TargetKind::Person ? "person_" : "relationship_";
    family += event.tag == "EVEN" ? "event" : "attribute";
    QVL_TRY_AS(tag, store::find_or_add_custom_fact_type(context.doc, trim_text(*event.event_type), family),
               store::format_store_error);
    return tag;
  }
  return event.tag;
}

[[nodiscard]] Outcome insert_plain_note(ImportContext& context, core::TargetKind kind, std::int64_t id,
                                        const std::string& text, bool is_private, std::optional<unsigned> position,
                                        std::map<unsigned, std::int64_t>& ids) {
  QVL_TRY_AS(note, store::insert_note(context.doc, kind, id, "", text, is_private, "plain"), store::format_store_error);
  ++context.tally.notes;
  if (position) ids[*position] = note;
  return {};
}

// The media item of the first link marked "_PRIM Y" whose first file is a
// picture this import made an item of; a marked link that fails a test is
// passed over for the next.
std::optional<std::int64_t> marked_portrait(const ImportContext& context,
                                            const std::vector<gedcom::GMediaObject>& links) {
  for (const auto& link : links) {
    bool marked = std::any_of(link.link_lines.begin(), link.link_lines.end(), detail::is_primary_mark);
    if (!marked) continue;
    const gedcom::GMediaObject* object = &link;
    if (link.files.empty() && link.id) {
      auto record = context.media_objects.find(*link.id);
      if (record != context.media_objects.end()) object = record->second;
    }
    if (object->files.empty()) continue;
    if (!store::places::is_portrait_image_file(object->files.front().file)) continue;
    auto item = context.media_items.find(media_key_of(*object, 0));
    if (item != context.media_items.end()) return item->second;
  }
  return std::nullopt;
}

// Whether a nested detail is tagged `tag`: without one, bind_nested gives
// the details unchanged and need not copy them.
bool has_nested(const gedcom::ExchangeExtras& extras, std::string_view tag) {
  return std::any_of(extras.nested_unknown.begin(), extras.nested_unknown.end(),
                     [&](const gedcom::NestedUnknown& nested) { return nested.tag == tag; });
}

// The person, names and facts of one INDI record as the store creates them:
// its first 32 names, its sex, and each event with its resolved tag, the
// first BIRT and the first DEAT preferred.
[[nodiscard]] std::expected<store::NewPersonRecord, std::string> new_person_record(ImportContext& context,
                                                                                   const gedcom::GIndividual& record) {
  store::NewPersonRecord created;
  created.person.names = record.names;
  if (created.person.names.size() > store::max_person_names) created.person.names.resize(store::max_person_names);
  for (std::size_t k = 0; k < created.person.names.size(); ++k)
    created.surname_particles.emplace_back(
        gedcom::kept_surname_particle(record.extras, created.person.names[k], static_cast<unsigned>(k)).value_or(""));
  created.person.sex = record.sex;
  bool birth_seen = false;
  bool death_seen = false;
  for (const auto& event : record.events) {
    bool preferred = false;
    if (event.tag == "BIRT" && !birth_seen) preferred = birth_seen = true;
    if (event.tag == "DEAT" && !death_seen) preferred = death_seen = true;
    QVL_TRY(input, import_fact_input(context, event, core::TargetKind::Person, 0, preferred));
    created.facts.push_back(std::move(input));
  }
  return created;
}

// Everything of one INDI record that follows its person, name and fact rows:
// the maps of its cross-reference, the details of its facts, its notes, kept
// details, citations, media and portrait. `name_ids` are its name rows in
// the order they were written.
[[nodiscard]] Outcome import_person_details(ImportContext& context, const gedcom::GIndividual& record,
                                            const store::CreatedPerson& created,
                                            const std::vector<std::int64_t>& name_ids) {
  const std::int64_t person = created.id;
  const bool binds_names = has_nested(record.extras, "NAME");
  std::map<unsigned, std::int64_t> name_binding;
  std::size_t next = 0;
  for (unsigned k = 0; binds_names && k < record.names.size(); ++k) {
    if (core::person_name_is_blank(record.names[k])) continue;
    if (next < name_ids.size()) name_binding[k] = name_ids[next++];
  }
  if (!record.xref.empty()) {
    context.persons[record.xref] = person;
    context.pointers["@" + record.xref + "@"] = "@I" + std::to_string(person) + "@";
  }
  ++context.tally.individuals;
  for (std::size_t k = 0; k < record.events.size(); ++k)
    QVL_CHECK(import_fact_details(context, record.events[k], created.fact_ids[k]));

  std::map<unsigned, std::int64_t> note_binding;
  for (std::size_t k = 0; k < record.notes.size(); ++k) {
    bool is_private = k < record.notes_private.size() && record.notes_private[k];
    std::optional<unsigned> position;
    if (k < record.extras.note_positions.size()) position = record.extras.note_positions[k];
    QVL_CHECK(insert_plain_note(context, core::TargetKind::Person, person, record.notes[k], is_private, position,
                                note_binding));
  }
  for (std::size_t k = 0; k < record.note_refs.size(); ++k) {
    const std::string& pointer = record.note_refs[k];
    auto shared = context.shared_notes.find(gedcom::strip_at_signs(pointer));
    if (shared == context.shared_notes.end()) {
      context.tally.report.push_back("dangling note reference @" + gedcom::strip_at_signs(pointer) + "@");
      continue;
    }
    bool is_private = k < record.note_refs_private.size() && record.note_refs_private[k];
    std::optional<unsigned> position;
    if (k < record.extras.note_ref_positions.size()) position = record.extras.note_ref_positions[k];
    QVL_CHECK(insert_plain_note(context, core::TargetKind::Person, person, shared->second, is_private, position,
                                note_binding));
  }
  std::optional<gedcom::ExchangeExtras> bound;
  if (binds_names || has_nested(record.extras, "NOTE"))
    bound = bind_nested(bind_nested(record.extras, "NAME", name_binding), "NOTE", note_binding);
  QVL_CHECK(store_gedcom_extras(context, core::TargetKind::Person, person, bound ? *bound : record.extras));
  for (const auto& citation : record.citations)
    QVL_CHECK(import_gedcom_citation(context, citation, core::TargetKind::Person, person));
  // The new person's media links are those of its record: without any
  // there is no portrait to choose.
  if (record.media.empty()) return {};
  QVL_CHECK(import_gedcom_media(context, record.media, core::TargetKind::Person, person));
  if (auto portrait = marked_portrait(context, record.media))
    QVL_CHECK_AS(store::places::write_portrait_link(context.doc, person, *portrait), store::format_store_error);
  QVL_CHECK_AS(store::places::ensure_person_portrait(context.doc, person), store::format_store_error);
  return {};
}

// Whether all the details of the record are rows PendingDetails holds:
// kept details and plain citations, with no notes, media or web links.
bool has_plain_details(const ImportContext& context, const gedcom::GIndividual& record) {
  auto plain_citations = [&](const std::vector<gedcom::GCitationRecord>& citations) {
    return std::all_of(citations.begin(), citations.end(),
                       [&](const auto& citation) { return is_plain_citation(context, citation); });
  };
  for (const auto& event : record.events)
    if (!event.media.empty() || event.note || !event.extras.web_links.empty() || !plain_citations(event.citations))
      return false;
  return record.media.empty() && record.notes.empty() && record.note_refs.empty() && record.extras.web_links.empty() &&
         plain_citations(record.citations);
}

bool has_asserted_event(const std::vector<gedcom::GEvent>& events, std::string_view tag) {
  for (const auto& event : events) {
    if (event.tag != tag) continue;
    if (!event.value) return true;
    std::string_view value = trim_text(*event.value);
    if (value != "N" && value != "n") return true;
  }
  return false;
}

// Kept details of a later FAM record folded into those of the first record
// of the same couple; gives the tags of nested details that had no row.
std::vector<std::string> merge_family_extras(gedcom::ExchangeExtras& earlier, const gedcom::ExchangeExtras& later) {
  earlier.web_links = later.web_links;
  earlier.note_private = earlier.note_private || later.note_private;
  for (const auto& node : later.unknown)
    if (std::find(earlier.unknown.begin(), earlier.unknown.end(), node) == earlier.unknown.end())
      earlier.unknown.push_back(node);
  std::vector<std::string> lost;
  for (const auto& nested : later.nested_unknown) {
    if (nested.identity) {
      earlier.nested_unknown.push_back(nested);
    } else if (std::find(lost.begin(), lost.end(), nested.tag) == lost.end()) {
      lost.push_back(nested.tag);
    }
  }
  return lost;
}

std::string nature_text(const std::string& first, const std::string& second) {
  return first == second ? first : first + " / " + second;
}

struct LedgerEntry {
  std::string xref;               // the first FAM record of the couple
  gedcom::ExchangeExtras extras;  // its kept details, merged with later ones
};

// Whether the family writes, besides its couple, facts and child links,
// only kept-detail settings: no citations, notes, media or web links, on
// the record or its events.
bool has_plain_family_details(const gedcom::GFamily& record) {
  for (const auto& event : record.events)
    if (!event.media.empty() || event.note || !event.extras.web_links.empty() || !event.citations.empty()) return false;
  return record.media.empty() && record.notes.empty() && record.extras.web_links.empty() && record.citations.empty();
}

// Writes everything held back, before a row written at once or a read of
// the rows.
[[nodiscard]] Outcome flush_held_rows(ImportContext& context) {
  QVL_CHECK(flush_family_rows(context));
  return flush_pending_details(context);
}

[[nodiscard]] Outcome import_family_rows(ImportContext& context, const gedcom::GFamily& record,
                                         const std::unordered_map<std::string, const PersonLinks*>& individuals,
                                         std::map<std::int64_t, LedgerEntry>& ledger) {
  auto resolve = [&](const std::optional<std::string>& xref) -> std::optional<std::int64_t> {
    if (!xref) return std::nullopt;
    auto found = context.persons.find(*xref);
    if (found == context.persons.end()) {
      context.tally.report.push_back("family " + record.xref + " references unknown parent @" + *xref + "@");
      return std::nullopt;
    }
    return found->second;
  };
  std::optional<std::int64_t> husband = resolve(record.husband);
  std::optional<std::int64_t> wife = resolve(record.wife);
  // A couple of one person with itself is no relationship.
  if (husband && husband == wife) {
    context.tally.report.push_back("Family @" + record.xref + "@ names @" + *record.wife +
                                   "@ as both husband and wife; the wife was left out.");
    wife.reset();
  }
  QVL_TRY(relationship, family_couple(context, husband, wife));
  QVL_TRY(slot, family_husb_slot(context, relationship, husband, wife));
  if (slot == store::HusbSlotOutcome::Conflict)
    context.tally.report.push_back("Family @" + record.xref +
                                   "@ lists the partners of an earlier family with HUSB and WIFE the other way "
                                   "round; the earlier assignment was kept.");
  if (!record.xref.empty()) {
    context.families[record.xref] = relationship;
    context.pointers["@" + record.xref + "@"] = "@F" + std::to_string(relationship) + "@";
  }
  QVL_TRY(husband_first, family_husband_first(context, relationship, husband));

  for (const auto& event : record.events) {
    QVL_TRY(input, import_fact_input(context, event, core::TargetKind::Relationship, relationship, false));
    QVL_TRY(fact, family_fact(context, input));
    QVL_CHECK(import_fact_details(context, event, fact));
  }
  const char* status = nullptr;
  if (has_asserted_event(record.events, "ANUL"))
    status = "annulled";
  else if (has_asserted_event(record.events, "DIV"))
    status = "divorced";
  else if (has_asserted_event(record.events, "MARR"))
    status = "married";
  if (status) QVL_CHECK(family_status(context, relationship, status));

  for (std::size_t k = 0; k < record.children.size(); ++k) {
    const std::string& pointer = record.children[k];
    auto child = context.persons.find(pointer);
    if (child == context.persons.end()) {
      context.tally.report.push_back("family " + record.xref + " references unknown child @" + pointer + "@");
      continue;
    }
    std::optional<std::string> pedigree;
    if (auto person = individuals.find(pointer); person != individuals.end()) {
      for (const auto& link : person->second->child_of) {
        if (link.family != record.xref) continue;
        pedigree = link.pedigree;
        break;
      }
    }
    std::string default_nature = pedigree ? pedigree_nature(*pedigree) : "birth";
    std::string father = default_nature;
    std::string mother = default_nature;
    bool from_file = false;
    if (k < record.child_relations.size() && (record.child_relations[k].father || record.child_relations[k].mother)) {
      from_file = true;
      father = record.child_relations[k].father.value_or(default_nature);
      mother = record.child_relations[k].mother.value_or(default_nature);
    }
    const std::string& first = husband_first ? father : mother;
    const std::string& second = husband_first ? mother : father;
    auto kept = family_child_link(context, relationship, child->second, first, second);
    if (!kept) return std::unexpected(kept.error());
    if (!*kept) continue;
    // The report reads the rows, and the setting below follows those held.
    QVL_CHECK(flush_held_rows(context));
    std::string tried = nature_text(father, mother);
    std::string detail = from_file  ? "_FREL/_MREL (parent type " + tried + ")"
                         : pedigree ? "PEDI " + *pedigree + " (parent type " + tried + ")"
                                    : "default parent type " + tried + " (no PEDI)";
    std::string message;
    if (first != (*kept)->first || second != (*kept)->second) {
      nlohmann::ordered_json value;
      value["child_xref"] = pointer;
      value["family_xref"] = record.xref;
      value["nature"] = tried;
      value["pedi"] = pedigree ? nlohmann::ordered_json(*pedigree) : nlohmann::ordered_json(nullptr);
      QVL_CHECK_AS(store::upsert_setting(context.doc,
                                         "gedcom:duplicate-parentage:" + std::to_string(relationship) + ":" +
                                             std::to_string(child->second) + ":" + record.xref + ":" + pointer,
                                         value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)),
                   store::format_store_error);
      message = "the duplicate's " + detail + " was not applied; it is kept in the tree's import metadata";
    } else {
      message = "the duplicate's " + detail + " matched it, so nothing was lost";
    }
    context.tally.report.push_back(describe_duplicate_attachment(
        context.doc, child->second, relationship, "@" + pointer + "@ in @" + record.xref + "@", **kept, message));
  }

  for (const auto& citation : record.citations)
    QVL_CHECK(import_gedcom_citation(context, citation, core::TargetKind::Relationship, relationship));
  QVL_CHECK(import_gedcom_media(context, record.media, core::TargetKind::Relationship, relationship));
  std::map<unsigned, std::int64_t> note_binding;
  for (std::size_t k = 0; k < record.notes.size(); ++k) {
    bool is_private = k < record.notes_private.size() && record.notes_private[k];
    std::optional<unsigned> position;
    if (k < record.extras.note_positions.size()) position = record.extras.note_positions[k];
    QVL_CHECK(insert_plain_note(context, core::TargetKind::Relationship, relationship, record.notes[k], is_private,
                                position, note_binding));
  }
  gedcom::ExchangeExtras extras = bind_nested(record.extras, "NOTE", note_binding);
  auto entry = ledger.find(relationship);
  if (entry == ledger.end()) {
    QVL_CHECK(store_gedcom_extras(context, core::TargetKind::Relationship, relationship, extras));
    ledger.emplace(relationship, LedgerEntry{record.xref, std::move(extras)});
    ++context.tally.families;
    return {};
  }
  std::vector<std::string> lost = merge_family_extras(entry->second.extras, extras);
  // Web links were stored with the first record; the merged set replaces them.
  QVL_CHECK_AS(store::execute_sql(context.doc, "DELETE FROM web_link WHERE target_kind='relationship' AND target_id=?1",
                                  {relationship}),
               store::format_store_error);
  QVL_CHECK(store_gedcom_extras(context, core::TargetKind::Relationship, relationship, entry->second.extras));
  std::string line = "Family @" + record.xref + "@ names the same parents as family @" + entry->second.xref +
                     "@; the two records were combined into one relationship.";
  if (!lost.empty()) {
    std::string tags;
    for (const auto& tag : lost) tags += (tags.empty() ? "" : ", ") + tag;
    line += " Custom details under its " + tags + " lines could not be combined and were not imported.";
  }
  context.tally.report.push_back(std::move(line));
  return {};
}

// How many couples are held before their rows are written: a whole group
// of rows, with few enough held texts.
constexpr std::size_t held_couples = 250;

// Whether none of the record's partners and children is a person of the file.
bool names_no_person(const ImportContext& context, const gedcom::GFamily& record) {
  auto known = [&](const std::string& xref) { return context.persons.contains(xref); };
  return !(record.husband && known(*record.husband)) && !(record.wife && known(*record.wife)) &&
         std::none_of(record.children.begin(), record.children.end(), known);
}

// How many family records are read ahead of their import.
constexpr std::size_t family_group_size = 1000;

// One FAM record. A plain one has its rows held back; any other first
// writes what is held and then its own rows at once.
[[nodiscard]] Outcome import_family(ImportContext& context, const gedcom::GFamily& record,
                                    const std::unordered_map<std::string, const PersonLinks*>& individuals,
                                    std::map<std::int64_t, LedgerEntry>& ledger) {
  const bool plain = context.family_rows.in_memory && has_plain_family_details(record);
  if (!plain) QVL_CHECK(flush_held_rows(context));
  context.family_rows.holding = plain;
  context.pending.active = plain;
  Outcome done = import_family_rows(context, record, individuals, ledger);
  context.pending.active = false;
  context.family_rows.holding = false;
  if (!done) return done;
  if (context.family_rows.held_couples.size() >= held_couples) QVL_CHECK(flush_held_rows(context));
  return {};
}

}  // namespace

gedcom::ExchangeExtras bind_nested(const gedcom::ExchangeExtras& extras, std::string_view tag,
                                   const std::map<unsigned, std::int64_t>& ids) {
  gedcom::ExchangeExtras copy = extras;
  std::vector<gedcom::NestedUnknown> kept;
  for (auto& nested : copy.nested_unknown) {
    if (nested.tag != tag) {
      kept.push_back(std::move(nested));
      continue;
    }
    auto id = ids.find(nested.occurrence);
    if (id == ids.end()) continue;
    nested.identity = id->second;
    kept.push_back(std::move(nested));
  }
  copy.nested_unknown = std::move(kept);
  return copy;
}

std::expected<store::FactInput, std::string> import_fact_input(ImportContext& context, const gedcom::GEvent& event,
                                                               core::TargetKind owner, std::int64_t owner_id,
                                                               bool preferred) {
  auto tag = resolve_import_fact_tag(context, event, owner);
  if (!tag) return std::unexpected(tag.error());
  store::FactInput input;
  input.owner = store::LinkTarget{owner, owner_id};
  input.tag = *tag;
  input.date_text = event.date;
  input.place = event.place;
  input.description = event.value;
  input.preferred = preferred;
  return input;
}

Outcome import_fact_details(ImportContext& context, const gedcom::GEvent& event, std::int64_t fact) {
  if (event.value && is_record_pointer(*event.value)) context.pointer_facts.emplace_back(fact, *event.value);
  QVL_CHECK(import_gedcom_media(context, event.media, core::TargetKind::Fact, fact));
  std::map<unsigned, std::int64_t> note_binding;
  if (event.note) {
    std::optional<unsigned> position;
    if (!event.extras.note_positions.empty()) position = event.extras.note_positions.front();
    QVL_CHECK(insert_plain_note(context, core::TargetKind::Fact, fact, *event.note, event.extras.note_private, position,
                                note_binding));
  }
  std::optional<gedcom::ExchangeExtras> bound;
  if (has_nested(event.extras, "NOTE")) bound = bind_nested(event.extras, "NOTE", note_binding);
  QVL_CHECK(store_gedcom_extras(context, core::TargetKind::Fact, fact, bound ? *bound : event.extras));
  for (const auto& citation : event.citations)
    QVL_CHECK(import_gedcom_citation(context, citation, core::TargetKind::Fact, fact));
  return {};
}

namespace {

// The name row ids of the persons first..last, per person in id order.
[[nodiscard]] std::expected<std::vector<std::vector<std::int64_t>>, std::string> name_ids_of(ImportContext& context,
                                                                                             std::int64_t first,
                                                                                             std::int64_t last) {
  struct NameRow {
    std::int64_t person = 0;
    std::int64_t id = 0;
  };
  QVL_TRY_AS(rows,
             store::collect_rows<NameRow>(context.doc,
                                          "SELECT person_id, id FROM person_name WHERE person_id BETWEEN ?1 AND ?2 "
                                          "ORDER BY person_id, id",
                                          {first, last},
                                          [](const store::Row& row) -> std::expected<NameRow, store::StoreError> {
                                            auto person = row.get_i64(0);
                                            if (!person) return std::unexpected(person.error());
                                            auto id = row.get_i64(1);
                                            if (!id) return std::unexpected(id.error());
                                            return NameRow{*person, *id};
                                          }),
             store::format_store_error);
  std::vector<std::vector<std::int64_t>> ids(static_cast<std::size_t>(last - first + 1));
  for (const NameRow& row : rows) ids[static_cast<std::size_t>(row.person - first)].push_back(row.id);
  return ids;
}

// How many INDI records are created per call of the store's batch creation:
// large enough that the full-text index gets few segments, small enough that
// the planned rows of one group stay a small part of the import's memory.
constexpr std::size_t person_group_size = 1000;

// How many held citations are written together, with the settings held
// beside them (see PendingDetails): a whole group of rows, and few enough
// that the held texts stay small.
constexpr std::size_t held_citations = 250;

// Creates the persons, names and facts of a group of INDI records in a few
// statements, then imports the rest of each record in file order; the rows
// and ids are those of importing the records one by one.
[[nodiscard]] Outcome import_person_group(ImportContext& context, store::PlaceResolver& places,
                                          std::span<const gedcom::GIndividual> group) {
  std::vector<store::NewPersonRecord> records;
  records.reserve(group.size());
  for (const auto& record : group) {
    QVL_TRY(created, new_person_record(context, record));
    records.push_back(std::move(created));
  }
  QVL_TRY_AS(created, store::insert_persons_with_facts(context.doc, places, records), store::format_store_error);
  records.clear();
  if (created.empty()) return {};
  // Only nested details under NAME lines need the ids of the name rows.
  std::vector<std::vector<std::int64_t>> name_ids(static_cast<std::size_t>(created.back().id - created.front().id + 1));
  if (std::any_of(group.begin(), group.end(),
                  [](const gedcom::GIndividual& record) { return has_nested(record.extras, "NAME"); })) {
    QVL_TRY(read, name_ids_of(context, created.front().id, created.back().id));
    name_ids = std::move(read);
  }
  for (std::size_t k = 0; k < group.size(); ++k) {
    const bool plain = has_plain_details(context, group[k]);
    if (!plain) QVL_CHECK(flush_pending_details(context));
    context.pending.active = plain;
    Outcome done = import_person_details(context, group[k], created[k],
                                         name_ids[static_cast<std::size_t>(created[k].id - created.front().id)]);
    context.pending.active = false;
    if (!done) return done;
    if (context.pending.citations.size() >= held_citations) QVL_CHECK(flush_pending_details(context));
  }
  // The next group's persons write change-log rows, which must follow these.
  return flush_pending_details(context);
}

}  // namespace

Outcome import_persons_phase(ImportContext& context) {
  const std::size_t count = context.grouped.persons.xrefs.size();
  // Each record adds an identifier and its pointer; room for all at once
  // spares growing the tables record by record.
  context.persons.reserve(context.persons.size() + count);
  context.pointers.reserve(context.pointers.size() + count);
  context.person_links.reserve(count);
  // Nothing in this phase renames or removes a place, so the places named
  // by one group stay known to the next.
  store::PlaceResolver places(context.doc);
  return context.grouped.persons.each_group(
      person_group_size, [&](std::span<const gedcom::GIndividual> group) -> Outcome {
        QVL_CHECK(import_person_group(context, places, group));
        for (const auto& record : group)
          context.person_links.push_back(
              PersonLinks{record.xref, record.child_of, record.spouse_of, record.spouse_orders});
        return {};
      });
}

Outcome import_families_phase(ImportContext& context) {
  std::unordered_map<std::string, const PersonLinks*> individuals;
  individuals.reserve(context.person_links.size());
  for (const auto& record : context.person_links)
    if (!record.xref.empty()) individuals.emplace(record.xref, &record);
  std::map<std::int64_t, LedgerEntry> ledger;
  const std::size_t count = context.grouped.families.xrefs.size();
  context.families.reserve(context.families.size() + count);
  context.pointers.reserve(context.pointers.size() + count);
  QVL_CHECK(start_family_rows(context));
  // A family that names no person of the file is no family of the export,
  // so its relationship takes its number after those of every other: the
  // families of a file this program wrote keep their numbers when it writes
  // the tree again.
  std::vector<gedcom::GFamily> without_persons;
  QVL_CHECK(
      context.grouped.families.each_group(family_group_size, [&](std::span<const gedcom::GFamily> group) -> Outcome {
        for (const auto& record : group) {
          if (names_no_person(context, record))
            without_persons.push_back(record);
          else
            QVL_CHECK(import_family(context, record, individuals, ledger));
        }
        return {};
      }));
  for (const auto& record : without_persons) QVL_CHECK(import_family(context, record, individuals, ledger));
  // The spouse orders and the later phases read the rows; of what the
  // phase kept in memory only its links are needed, by the cycle walk.
  QVL_CHECK(flush_held_rows(context));
  if (context.family_rows.in_memory) context.made_links = std::move(context.family_rows.links);
  context.family_rows = FamilyRows{};
  return {};
}

Outcome import_spouse_orders(ImportContext& context) {
  for (const auto& record : context.person_links) {
    // Most records give no spouse order and need no lookup.
    if (std::none_of(record.spouse_orders.begin(), record.spouse_orders.end(),
                     [](const std::optional<std::uint32_t>& order) { return order.has_value(); }))
      continue;
    auto person = context.persons.find(record.xref);
    if (record.xref.empty() || person == context.persons.end()) continue;
    std::vector<std::tuple<std::uint32_t, std::size_t, std::int64_t>> orders;
    for (std::size_t k = 0; k < record.spouse_of.size() && k < record.spouse_orders.size(); ++k) {
      auto family = context.families.find(record.spouse_of[k]);
      if (!record.spouse_orders[k] || family == context.families.end()) continue;
      orders.emplace_back(*record.spouse_orders[k], k, family->second);
    }
    if (orders.empty()) continue;
    std::sort(orders.begin(), orders.end());
    std::vector<std::int64_t> ids;
    for (const auto& [number, k, id] : orders)
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    QVL_CHECK_AS(store::renumber_spouse_order(context.doc, person->second, ids), store::format_store_error);
  }
  return {};
}

}  // namespace qvl::migrate::detail

namespace qvl::migrate {

std::string pedigree_nature(std::string_view pedi) {
  std::string word(detail::trim_text(pedi));
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (word == "adopted" || word == "adoptive") return "adopted";
  if (word == "foster") return "foster";
  if (word == "sealed" || word == "sealing") return "sealed";
  if (word == "step" || word == "stepchild") return "step";
  if (word == "guardian") return "guardian";
  if (word == "unknown") return "unknown";
  return "birth";
}

}  // namespace qvl::migrate
