// Import of repositories, sources and citations, and the storage of kept
// details that every phase uses.
#include <span>
#include <string>

#include "import_context.hpp"
#include "qvl/core/citation_guidance.hpp"
#include "qvl/migrate/exchange_json.hpp"
#include "qvl/migrate/exchange_records.hpp"
#include "qvl/store/sources/citation.hpp"
#include "qvl/store/sources/citation_groups.hpp"
#include "qvl/store/sources/master_source.hpp"
#include "qvl/store/db/id_block.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/schema/setting.hpp"
#include "qvl/store/sources/templates/citation_extras.hpp"
#include "qvl/store/db/tree_document.hpp"

#include <nlohmann/json.hpp>

namespace qvl::migrate::detail {
namespace {

// An absent text and one of only whitespace count alike: no value, "" and " \t" are blank, "a" is
// not. The absent case is tested first because the text is dereferenced after it.
bool blank(const std::optional<std::string>& text) { return !text || trim_text(*text).empty(); }

[[nodiscard]] std::expected<std::int64_t, std::string> source_for_key(ImportContext& context, const std::string& key,
                                                                      const std::string& title) {
  if (auto found = context.synthetic_sources.find(key); found != context.synthetic_sources.end()) return found->second;
  store::MasterSourceInput input;
  input.title = title;
  QVL_TRY_AS(id, store::insert_master_source(context.doc, input), store::format_store_error);
  // Remembered after the insert has succeeded, so a failed insert leaves no key pointing at a
  // missing source.
  context.synthetic_sources.emplace(key, id);
  return id;
}

// Collects the citing details that are stored as a setting of their own rather than in the
// citation row. Both the held and the direct path use it, so they store the same extra.
core::CitationExtra citation_extra_of(const gedcom::GCitationRecord& citation) {
  core::CitationExtra extra;
  const gedcom::CitingDetails& citing = citation.extras.citing.get();
  // Guidance that does not parse is no error: the extra keeps its default guidance and the other
  // fields are still taken over.
  if (citing.citation_guidance)
    if (auto guidance = core::parse_citation_guidance_json(*citing.citation_guidance))
      extra.guidance = std::move(*guidance);
  extra.web_address = citing.web_address;
  extra.include_web = citing.include_web;
  extra.reference_note = citing.reference_note;
  return extra;
}

// The rows of a plain citation, held back in the order import_gedcom_citation
// writes them: the citation, its kept details, its extra.
[[nodiscard]] Outcome hold_plain_citation(ImportContext& context, const gedcom::GCitationRecord& citation,
                                          store::CitationInput input) {
  PendingDetails& pending = context.pending;
  // The first citation of a batch fixes where its ids start. The ids are needed now, before any
  // row exists, because the names of the held settings contain them.
  if (pending.citations.empty()) {
    QVL_TRY_AS(first, store::next_citation_id(context.doc), store::format_store_error);
    pending.first_citation_id = first;
  }
  // The number of citations already held is the offset in the block, so this must come before the
  // push_back. With a first id of 120 and two citations held, the new one is 122.
  QVL_TRY_AS(id, store::id_in_block("citation", pending.first_citation_id, pending.citations.size()),
             store::format_store_error);
  pending.citations.push_back(std::move(input));
  // While details are held back, this adds one setting and one privacy flag. Calling it once per
  // held citation keeps the flags in step with the citations.
  QVL_CHECK(store_gedcom_extras(context, core::TargetKind::Citation, id, citation.extras));
  // As store_citation_extra stores it: the empty extra has no row.
  const core::CitationExtra stored = core::normalized_citation_extra(citation_extra_of(citation));
  std::optional<std::string> value;
  if (!core::is_empty_citation_extra(stored)) value = core::serialize_citation_extra(stored);
  store::SettingWrite& held = next_held_setting(pending);
  held.name = store::templates::citation_extra_setting_name(id);
  // Assigned even when there is no value: the slot may be reused from an earlier flush and would
  // otherwise keep that batch's text.
  held.value = std::move(value);
  return {};
}

// As instr(text, '"@') > 0, looking for the rare "@" first: JSON texts are
// full of quotes.
bool holds_string_starting_with_at(std::string_view text) {
  // Looks at the character before each "@" until one is a quote. {"a":"@I1@"} matches at its first
  // "@"; "see @I1@" does not, as a space and a digit come before its two. An "@" at position 0 has
  // nothing before it and cannot match.
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1))
    if (at > 0 && text[at - 1] == '"') return true;
  return false;
}

}  // namespace

// Tells whether hold_plain_citation can carry the whole citation. Notes, media, references,
// template values and web links need writes that the held path does not make, so a citation with
// any of them must not reach import_gedcom_citation while holding is active.
bool is_plain_citation(const ImportContext& context, const gedcom::GCitationRecord& citation) {
  const gedcom::ExchangeExtras& extras = citation.extras;
  const gedcom::CitingDetails& citing = extras.citing.get();
  return citation.source_xref && context.sources.contains(*citation.source_xref) && blank(citation.note) &&
         citation.media.empty() && !citing.full_reference && !citing.short_reference &&
         citing.template_values.empty() && extras.web_links.empty() && !extras.record_note;
}

// Writes the held citations first and their settings after them, then empties the batch. A failure
// returns before the clearing, so the held rows are still there and the caller has to give up the
// import.
Outcome flush_pending_details(ImportContext& context) {
  PendingDetails& pending = context.pending;
  if (!pending.citations.empty()) {
    QVL_TRY_AS(ids, store::insert_citations(context.doc, pending.citations), store::format_store_error);
    // The setting names were built from the expected ids. If the store numbered the rows
    // differently, those details would belong to other citations, so the import stops here.
    if (ids.front() != pending.first_citation_id) return std::unexpected("citation ids changed during the import");
    // A record note of a new citation id can only be a leftover; as
    // store_gedcom_extras does, it takes the citation's privacy.
    QVL_TRY_AS(notes,
               store::query_integer(context.doc,
                                    "SELECT COUNT(*) FROM record_note WHERE target_kind='citation' "
                                    "AND target_id BETWEEN ?1 AND ?2",
                                    {ids.front(), ids.back()}),
               store::format_store_error);
    // With no leftover notes the loop ends at once, which spares one UPDATE per citation. The flag
    // at k belongs to the citation at k, as both lists were filled in the same order.
    for (std::size_t k = 0; notes > 0 && k < ids.size(); ++k)
      QVL_CHECK_AS(
          store::execute_sql(context.doc, "UPDATE record_note SET private=?1 WHERE target_kind=?2 AND target_id=?3",
                             {static_cast<bool>(pending.citation_note_private[k]),
                              core::target_kind_text(core::TargetKind::Citation), ids[k]}),
          store::format_store_error);
  }
  // The list may be longer than this batch, with old entries behind the count. Just the first
  // held_settings entries are current; for 4 held in a list of 10, the last 6 are left out.
  QVL_CHECK_AS(store::apply_setting_writes(context.doc, std::span(pending.settings).first(pending.held_settings)),
               store::format_store_error);
  // The settings list keeps its entries and just its count goes back to zero, so the next batch
  // can reuse the strings' memory.
  pending.citations.clear();
  pending.citation_note_private.clear();
  pending.held_settings = 0;
  return {};
}

// Hands out the next slot and counts it as held. A reused slot still has its old name and value,
// so the caller must set both. The reference must not be used after another call, which may grow
// the list and move its entries.
store::SettingWrite& next_held_setting(PendingDetails& pending) {
  if (pending.held_settings == pending.settings.size()) pending.settings.emplace_back();
  return pending.settings[pending.held_settings++];
}

// "@I1@" is a pointer. "@@" is too short, "@@x@" starts with an escaped at sign, and "@VOID@" is
// GEDCOM's pointer to nothing.
bool is_record_pointer(std::string_view text) {
  return text.size() >= 3 && text.front() == '@' && text.back() == '@' && text.substr(0, 2) != "@@" && text != "@VOID@";
}

// The result is a view into the caller's text and must not outlive it. The whitespace set is fixed
// and does not depend on the locale; a text of only whitespace gives an empty view.
std::string_view trim_text(std::string_view text) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// A record has one note row, so a second call for the same record replaces the text. The privacy
// flag is not touched on a conflict; store_gedcom_extras sets it afterwards.
Outcome upsert_record_note(ImportContext& context, core::TargetKind entity, std::int64_t id, std::string_view text) {
  QVL_CHECK_AS(store::execute_sql(context.doc,
                                  "INSERT INTO record_note(target_kind, target_id, text) VALUES(?1,?2,?3)\n"
                                  "ON CONFLICT(target_kind, target_id) DO UPDATE SET text=excluded.text, "
                                  "format='plain'",
                                  {core::target_kind_text(entity), id, text}),
               store::format_store_error);
  return {};
}

// Stores the kept details as one setting, then the web links, record note and note privacy as
// rows. While details are held back it stops after the setting. Callers that write a note
// themselves must do so first, because the privacy is set by an UPDATE that needs the row to
// exist.
Outcome store_gedcom_extras(ImportContext& context, core::TargetKind entity, std::int64_t id,
                            const gedcom::ExchangeExtras& extras) {
  // Most records keep nothing: their one text is made once, and holds no
  // pointer.
  static const gedcom::ExchangeExtras nothing_kept;
  static const std::string nothing_kept_text = extras_to_json_text(nothing_kept);
  const bool kept = !(extras == nothing_kept);
  const std::string_view entity_text = core::target_kind_text(entity);
  // Held back, the name and text go straight into the held row.
  store::SettingWrite written;
  // In direct mode the local entry serves as scratch space, so both modes build name and text with
  // the same code.
  store::SettingWrite& setting = context.pending.active ? next_held_setting(context.pending) : written;
  // Gives names such as "gedcom-extra:citation:42", one per record.
  setting.name.assign("gedcom-extra:").append(entity_text).append(":").append(std::to_string(id));
  if (kept)
    setting.value = extras_to_json_text(extras);
  else
    setting.value = nothing_kept_text;
  const std::string& text = *setting.value;
  // The closing phases rewrite the pointers inside these texts; a pointer is
  // a JSON string beginning with "@", so only such texts are remembered.
  if (kept && holds_string_starting_with_at(text)) context.pointer_detail_names.push_back(setting.name);
  if (context.pending.active) {
    // Only plain records are held back: no web links, no record note.
    if (entity == core::TargetKind::Citation) context.pending.citation_note_private.push_back(extras.note_private);
    return {};
  }
  QVL_CHECK_AS(store::upsert_setting(context.doc, setting.name, text), store::format_store_error);
  // Numbers the links from 0 in the order of the document, so that order can be restored.
  std::int64_t order = 0;
  for (const auto& link : extras.web_links) {
    QVL_CHECK_AS(
        store::execute_sql(context.doc,
                           "INSERT INTO web_link(target_kind,target_id,title,url,link_order) VALUES(?1,?2,?3,?4,?5)",
                           {entity_text, id, link.title, link.url, order}),
        store::format_store_error);
    ++order;
  }
  // For these three kinds neither the record note nor its privacy is written here.
  if (entity == core::TargetKind::Person || entity == core::TargetKind::Fact ||
      entity == core::TargetKind::Relationship)
    return {};
  // This replaces a note the caller stored for the same record just before.
  if (extras.record_note) QVL_CHECK(upsert_record_note(context, entity, id, *extras.record_note));
  QVL_CHECK_AS(
      store::execute_sql(context.doc, "UPDATE record_note SET private=?1 WHERE target_kind=?2 AND target_id=?3",
                         {extras.note_private, entity_text, id}),
      store::format_store_error);
  return {};
}

Outcome import_gedcom_citation(ImportContext& context, const gedcom::GCitationRecord& citation, core::TargetKind kind,
                               std::int64_t target_id) {
  bool worth_keeping = citation.page || citation.data_text || !blank(citation.note) || !citation.media.empty();
  std::int64_t source = 0;
  if (citation.source_xref) {
    const std::string& xref = *citation.source_xref;
    if (auto found = context.sources.find(xref); found != context.sources.end()) {
      source = found->second;
    } else if (worth_keeping) {
      // A reference to S9 gives the title "Source S9". Further citations of S9 share that source,
      // but each adds its own line to the report.
      std::string title = "Source " + xref;
      context.tally.report.push_back("dangling source reference @" + xref +
                                     "@: the citation was kept under a new source named \"" + title + "\"");
      QVL_TRY(made, source_for_key(context, "xref:" + xref, title));
      source = made;
    } else {
      context.tally.report.push_back("dangling source reference @" + xref + "@");
      return {};
    }
  } else if (!blank(citation.text)) {
    // A citation without a reference describes its source in its own text, which becomes the
    // title. Exactly equal texts share one source.
    QVL_TRY(made, source_for_key(context, "text:" + *citation.text, *citation.text));
    source = made;
  } else if (worth_keeping) {
    QVL_TRY(made, source_for_key(context, "untitled", "Untitled source"));
    source = made;
  } else {
    // With no source, text or content there is nothing to import, and nothing is reported.
    return {};
  }

  store::CitationInput input;
  input.master_source_id = source;
  input.page_number = citation.page;
  input.comment = citation.data_text;
  // An explicit setting wins. Without one, the comment is included exactly when there is data
  // text.
  input.include_comment = citation.extras.citing.get().include_comment.value_or(citation.data_text.has_value());
  if (citation.quality) input.certainty = static_cast<std::int64_t>(*citation.quality);
  // NoKind means a citation attached to no record; target_id is then ignored.
  if (kind != core::TargetKind::NoKind) input.target = store::LinkTarget{kind, target_id};
  // Holding starts once the source id is known. The steps below are skipped, which is why
  // is_plain_citation has to be true here.
  if (context.pending.active) return hold_plain_citation(context, citation, std::move(input));
  QVL_TRY_AS(id, store::insert_citation(context.doc, input), store::format_store_error);
  if (!blank(citation.note)) {
    // Stored before store_gedcom_extras, whose privacy UPDATE would otherwise find no row.
    QVL_CHECK(upsert_record_note(context, core::TargetKind::Citation, id, *citation.note));
    ++context.tally.notes;
  }
  QVL_CHECK(store_gedcom_extras(context, core::TargetKind::Citation, id, citation.extras));
  QVL_CHECK_AS(store::templates::store_citation_extra(context.doc, id, citation_extra_of(citation)),
               store::format_store_error);
  // A new citation row already holds no references and no field values.
  const gedcom::CitingDetails& citing = citation.extras.citing.get();
  // One of the three is enough for the update. With just a full reference, the template values are
  // written as an empty object.
  if (citing.full_reference || citing.short_reference || !citing.template_values.empty()) {
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, value] : citing.template_values) values[key] = value;
    QVL_CHECK_AS(
        store::execute_sql(context.doc, "UPDATE citation SET footnote=?1,abbreviated=?2,template_values=?3 WHERE id=?4",
                           {citing.full_reference, citing.short_reference, compact_json_text(values), id}),
        store::format_store_error);
  }
  return import_gedcom_media(context, citation.media, core::TargetKind::Citation, id);
}

// The order matters: sources look up the repository ids and citations the source ids that the
// loops before them recorded.
Outcome import_sources_phase(ImportContext& context) {
  for (const auto& repo : context.document.repositories) {
    std::string name =
        repo.name ? *repo.name : (repo.xref.empty() ? std::string("Untitled repository") : "Repository " + repo.xref);
    QVL_CHECK_AS(store::execute_sql(
                     context.doc, "INSERT INTO repository(name, contact, address, phone, email) VALUES(?1,?2,?3,?4,?5)",
                     {name, std::nullopt, repo.address, repo.phone, repo.email}),
                 store::format_store_error);
    // Read before anything else is inserted, since storing the extras adds rows and would change
    // the last row id.
    std::int64_t id = context.doc.last_insert_rowid();
    QVL_CHECK(store_gedcom_extras(context, core::TargetKind::Repository, id, repo.extras));
    if (!repo.xref.empty()) {
      // The map of ids serves lookups in this phase; the map of pointers holds old and new
      // spelling. If "REPO1" got id 3, "@REPO1@" maps to "@R3@".
      context.repositories[repo.xref] = id;
      context.pointers["@" + repo.xref + "@"] = "@R" + std::to_string(id) + "@";
    }
  }

  for (const auto& source : context.document.sources) {
    std::optional<std::int64_t> repository;
    // An unknown repository is reported and the source is imported without one.
    if (source.repository) {
      if (auto found = context.repositories.find(*source.repository); found != context.repositories.end())
        repository = found->second;
      else
        context.tally.report.push_back("source " + source.xref + " references unknown repository @" +
                                       *source.repository + "@");
    }
    store::MasterSourceInput input;
    // A title of only spaces would be refused by the store; it counts as absent.
    if (!blank(source.title))
      input.title = *source.title;
    else
      input.title = source.xref.empty() ? std::string("Untitled source") : "Source " + source.xref;
    const gedcom::CitingDetails& citing = source.extras.citing.get();
    // A blank field value counts as absent, which lets publisher_place step in for an empty
    // publisher_location below. A value that is found is returned untrimmed.
    auto template_value = [&](const char* key) -> std::optional<std::string> {
      auto found = citing.template_values.find(key);
      if (found == citing.template_values.end() || trim_text(found->second).empty()) return std::nullopt;
      return found->second;
    };
    input.author = source.author;
    input.publisher_name = source.publication;
    input.publisher_location = template_value("publisher_location");
    if (!input.publisher_location) input.publisher_location = template_value("publisher_place");
    input.publish_date = template_value("published_date");
    input.repository_id = repository;
    input.call_number = source.call_number;
    input.comments = source.text;
    QVL_TRY_AS(id, store::insert_master_source(context.doc, input), store::format_store_error);
    if (!source.xref.empty()) {
      context.sources[source.xref] = id;
      context.pointers["@" + source.xref + "@"] = "@S" + std::to_string(id) + "@";
    }
    ++context.tally.sources;
    // There is one note row per record, so the notes are joined with an empty line between them.
    // "a", " " and "b" become "a", an empty line and "b", and count as one note in the tally.
    std::string notes;
    for (const auto& note : source.notes) {
      if (trim_text(note).empty()) continue;
      if (!notes.empty()) notes += "\n\n";
      notes += note;
    }
    if (!notes.empty()) {
      QVL_CHECK(upsert_record_note(context, core::TargetKind::MasterSource, id, notes));
      ++context.tally.notes;
    }
    // Follows the joined notes so that their row exists when its privacy is set.
    QVL_CHECK(store_gedcom_extras(context, core::TargetKind::MasterSource, id, source.extras));
    QVL_CHECK(import_source_template(context, id, source));
    // Set after the template step, so the native data stands whatever that step stored for the
    // source.
    if (citing.native_template_data)
      QVL_CHECK_AS(store::execute_sql(context.doc, "UPDATE master_source SET template_data=?1 WHERE id=?2",
                                      {*citing.native_template_data, id}),
                   store::format_store_error);
    QVL_CHECK(import_gedcom_media(context, source.media, core::TargetKind::MasterSource, id));
  }

  // These citations belong to no record, hence NoKind and an id of 0 that is not used.
  for (const auto& citation : context.document.citations)
    QVL_CHECK(import_gedcom_citation(context, citation, core::TargetKind::NoKind, 0));
  return {};
}

}  // namespace qvl::migrate::detail
