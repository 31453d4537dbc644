// Import of persons (names, facts, notes, citations, media) and of families
// (couples, their facts and status, child links with parent natures, spouse
// orders).
#include <algorithm>
#include <string>
#include <tuple>

#include "import_context.hpp"
#include "qvl/core/person_name.hpp"
#include "qvl/migrate/gedcom_import.hpp"
#include "qvl/migrate/exchange_json.hpp"
#include "qvl/migrate/parentage_checks.hpp"
#include "qvl/store/custom_fact_type.hpp"
#include "qvl/store/fact.hpp"
#include "qvl/store/note.hpp"
#include "qvl/store/person.hpp"
#include "qvl/store/places/portraits.hpp"
#include "qvl/store/relationship.hpp"
#include "qvl/store/row_list.hpp"
#include "qvl/store/setting.hpp"
#include "qvl/store/tree_document.hpp"

#include <nlohmann/json.hpp>

namespace qvl::migrate::detail {
namespace {

std::expected<std::string, std::string> resolve_import_fact_tag(ImportContext& context, const gedcom::GEvent& event,
                                                                core::TargetKind owner) {
  if ((event.tag == "EVEN" || event.tag == "FACT") && event.event_type && !trim_text(*event.event_type).empty()) {
    std::string family = owner == core::TargetKind::Person ? "person_" : "relationship_";
    family += event.tag == "EVEN" ? "event" : "attribute";
    QVL_IMPORT_TRY(tag, store::find_or_add_custom_fact_type(context.doc, trim_text(*event.event_type), family));
    return tag;
  }
  return event.tag;
}

Outcome insert_plain_note(ImportContext& context, core::TargetKind kind, std::int64_t id, const std::string& text,
                          bool is_private, std::optional<unsigned> position, std::map<unsigned, std::int64_t>& ids) {
  QVL_IMPORT_TRY(note, store::insert_note(context.doc, kind, id, "", text, is_private, "plain"));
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
    bool marked = std::any_of(link.link_lines.begin(), link.link_lines.end(), [](const gedcom::Node& line) {
      return line.tag == "_PRIM" && line.value && trim_text(*line.value) == "Y";
    });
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

Outcome import_person(ImportContext& context, const gedcom::GIndividual& record) {
  store::PersonInput input;
  input.names = record.names;
  if (input.names.size() > store::max_person_names) input.names.resize(store::max_person_names);
  input.sex = record.sex;
  QVL_IMPORT_TRY(person, store::insert_person(context.doc, input));
  QVL_IMPORT_TRY(name_ids, store::query_id_column(context.doc,
                                                  "SELECT id FROM person_name WHERE person_id=?1 ORDER BY id",
                                                  {person}));
  std::map<unsigned, std::int64_t> name_binding;
  std::size_t next = 0;
  for (unsigned k = 0; k < record.names.size(); ++k) {
    if (core::person_name_display(record.names[k]).empty()) continue;
    if (next < name_ids.size()) name_binding[k] = name_ids[next++];
  }
  gedcom::ExchangeExtras extras = bind_nested(record.extras, "NAME", name_binding);
  if (!record.xref.empty()) {
    context.persons[record.xref] = person;
    context.pointers["@" + record.xref + "@"] = "@I" + std::to_string(person) + "@";
  }
  ++context.tally.individuals;

  bool birth_seen = false;
  bool death_seen = false;
  for (const auto& event : record.events) {
    bool preferred = false;
    if (event.tag == "BIRT" && !birth_seen) preferred = birth_seen = true;
    if (event.tag == "DEAT" && !death_seen) preferred = death_seen = true;
    auto fact = import_gedcom_fact(context, event, core::TargetKind::Person, person, preferred);
    if (!fact) return std::unexpected(fact.error());
  }
  QVL_IMPORT_CHECK(store::refresh_person_summary(context.doc, person));

  std::map<unsigned, std::int64_t> note_binding;
  for (std::size_t k = 0; k < record.notes.size(); ++k) {
    bool is_private = k < record.notes_private.size() && record.notes_private[k];
    std::optional<unsigned> position;
    if (k < record.extras.note_positions.size()) position = record.extras.note_positions[k];
    QVL_IMPORT_PASS(
        insert_plain_note(context, core::TargetKind::Person, person, record.notes[k], is_private, position, note_binding));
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
    QVL_IMPORT_PASS(
        insert_plain_note(context, core::TargetKind::Person, person, shared->second, is_private, position, note_binding));
  }
  extras = bind_nested(extras, "NOTE", note_binding);
  QVL_IMPORT_PASS(store_gedcom_extras(context, core::TargetKind::Person, person, extras));
  for (const auto& citation : record.citations)
    QVL_IMPORT_PASS(import_gedcom_citation(context, citation, core::TargetKind::Person, person));
  QVL_IMPORT_PASS(import_gedcom_media(context, record.media, core::TargetKind::Person, person));
  if (auto portrait = marked_portrait(context, record.media))
    QVL_IMPORT_CHECK(store::places::write_portrait_link(context.doc, person, *portrait));
  QVL_IMPORT_CHECK(store::places::ensure_person_portrait(context.doc, person));
  return {};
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

Outcome import_family(ImportContext& context, const gedcom::GFamily& record,
                      const std::unordered_map<std::string, const gedcom::GIndividual*>& individuals,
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
  std::int64_t relationship = 0;
  if (husband || wife) {
    QVL_IMPORT_TRY(couple, store::find_or_create_couple(context.doc, husband, wife));
    relationship = couple;
  } else {
    QVL_IMPORT_TRY(empty, store::insert_empty_relationship(context.doc));
    relationship = empty;
  }
  QVL_IMPORT_TRY(slot, store::set_husb_slot(context.doc, relationship, husband, wife));
  if (slot == store::HusbSlotOutcome::Conflict)
    context.tally.report.push_back("Family @" + record.xref +
                                   "@ lists the partners of an earlier family with HUSB and WIFE the other way "
                                   "round; the earlier assignment was kept.");
  if (!record.xref.empty()) {
    context.families[record.xref] = relationship;
    context.pointers["@" + record.xref + "@"] = "@F" + std::to_string(relationship) + "@";
  }
  QVL_IMPORT_TRY(row, store::get_relationship_row(context.doc, relationship));
  bool husband_first = (row.person1_id && husband && *row.person1_id == *husband) || (!row.person1_id && !husband);

  for (const auto& event : record.events) {
    auto fact = import_gedcom_fact(context, event, core::TargetKind::Relationship, relationship, false);
    if (!fact) return std::unexpected(fact.error());
  }
  const char* status = nullptr;
  if (has_asserted_event(record.events, "ANUL"))
    status = "annulled";
  else if (has_asserted_event(record.events, "DIV"))
    status = "divorced";
  else if (has_asserted_event(record.events, "MARR"))
    status = "married";
  if (status) QVL_IMPORT_CHECK(store::set_relationship_status(context.doc, relationship, status));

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
    auto kept = ensure_child_link(context.doc, relationship, child->second, first, second);
    if (!kept) return std::unexpected(kept.error());
    if (!*kept) continue;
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
      QVL_IMPORT_CHECK(store::upsert_setting(
          context.doc,
          "gedcom:duplicate-parentage:" + std::to_string(relationship) + ":" + std::to_string(child->second) + ":" +
              record.xref + ":" + pointer,
          value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
      message = "the duplicate's " + detail + " was not applied; it is kept in the tree's import metadata";
    } else {
      message = "the duplicate's " + detail + " matched it, so nothing was lost";
    }
    context.tally.report.push_back(describe_duplicate_attachment(
        context.doc, child->second, relationship, "@" + pointer + "@ in @" + record.xref + "@", **kept, message));
  }

  for (const auto& citation : record.citations)
    QVL_IMPORT_PASS(import_gedcom_citation(context, citation, core::TargetKind::Relationship, relationship));
  QVL_IMPORT_PASS(import_gedcom_media(context, record.media, core::TargetKind::Relationship, relationship));
  std::map<unsigned, std::int64_t> note_binding;
  for (std::size_t k = 0; k < record.notes.size(); ++k) {
    bool is_private = k < record.notes_private.size() && record.notes_private[k];
    std::optional<unsigned> position;
    if (k < record.extras.note_positions.size()) position = record.extras.note_positions[k];
    QVL_IMPORT_PASS(insert_plain_note(context, core::TargetKind::Relationship, relationship, record.notes[k],
                                      is_private, position, note_binding));
  }
  gedcom::ExchangeExtras extras = bind_nested(record.extras, "NOTE", note_binding);
  auto entry = ledger.find(relationship);
  if (entry == ledger.end()) {
    QVL_IMPORT_PASS(store_gedcom_extras(context, core::TargetKind::Relationship, relationship, extras));
    ledger.emplace(relationship, LedgerEntry{record.xref, std::move(extras)});
    ++context.tally.families;
    return {};
  }
  std::vector<std::string> lost = merge_family_extras(entry->second.extras, extras);
  // Web links were stored with the first record; the merged set replaces them.
  QVL_IMPORT_CHECK(store::execute_sql(context.doc, "DELETE FROM web_link WHERE target_kind='relationship' AND target_id=?1",
                                      {relationship}));
  QVL_IMPORT_PASS(store_gedcom_extras(context, core::TargetKind::Relationship, relationship, entry->second.extras));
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

std::expected<std::int64_t, std::string> import_gedcom_fact(ImportContext& context, const gedcom::GEvent& event,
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
  auto inserted = owner == core::TargetKind::Person ? store::insert_fact(context.doc, input)
                                                    : store::insert_fact_and_refresh(context.doc, input);
  if (!inserted) return std::unexpected(store::format_store_error(inserted.error()));
  std::int64_t fact = *inserted;
  if (event.value && is_record_pointer(*event.value)) context.pointer_facts.emplace_back(fact, *event.value);
  if (auto media = import_gedcom_media(context, event.media, core::TargetKind::Fact, fact); !media)
    return std::unexpected(media.error());
  std::map<unsigned, std::int64_t> note_binding;
  if (event.note) {
    std::optional<unsigned> position;
    if (!event.extras.note_positions.empty()) position = event.extras.note_positions.front();
    if (auto note = insert_plain_note(context, core::TargetKind::Fact, fact, *event.note, event.extras.note_private,
                                      position, note_binding);
        !note)
      return std::unexpected(note.error());
  }
  if (auto stored = store_gedcom_extras(context, core::TargetKind::Fact, fact,
                                        bind_nested(event.extras, "NOTE", note_binding));
      !stored)
    return std::unexpected(stored.error());
  for (const auto& citation : event.citations)
    if (auto cited = import_gedcom_citation(context, citation, core::TargetKind::Fact, fact); !cited)
      return std::unexpected(cited.error());
  return fact;
}

Outcome import_persons_phase(ImportContext& context) {
  for (const auto& record : context.document.individuals) QVL_IMPORT_PASS(import_person(context, record));
  return {};
}

Outcome import_families_phase(ImportContext& context) {
  std::unordered_map<std::string, const gedcom::GIndividual*> individuals;
  for (const auto& record : context.document.individuals)
    if (!record.xref.empty()) individuals.emplace(record.xref, &record);
  std::map<std::int64_t, LedgerEntry> ledger;
  for (const auto& record : context.document.families)
    QVL_IMPORT_PASS(import_family(context, record, individuals, ledger));

  for (const auto& record : context.document.individuals) {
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
    QVL_IMPORT_CHECK(store::renumber_spouse_order(context.doc, person->second, ids));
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
