// The state one GEDCOM import pass carries from phase to phase: the tally it
// returns, the maps from cross-references to new rows, the pointer map that
// rewrites kept details, and the helpers every phase uses. Private to the
// import's sources.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <tuple>
#include <utility>
#include <vector>

#include "import_family_rows.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/core/record_codes.hpp"
#include "qvl/gedcom/document.hpp"
#include "qvl/migrate/media_paths.hpp"
#include "qvl/store/sources/citation.hpp"
#include "qvl/store/facts/fact.hpp"
#include "qvl/store/schema/setting_groups.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {
class TreeDocument;
}

namespace qvl::migrate::detail {

using Outcome = std::expected<void, std::string>;

//! The counters and report lines the pass returns.
struct ImportTally {
  std::vector<std::string> report;  //!< findings, in the order found
  std::uint64_t individuals = 0;    //!< INDI records imported
  std::uint64_t families = 0;       //!< relationships made
  std::uint64_t sources = 0;        //!< SOUR records imported
  std::uint64_t media = 0;          //!< media items created
  std::uint64_t notes = 0;          //!< notes and record notes written
};

//! Cross-reference to new row id; exact, case-sensitive keys.
using XrefMap = std::unordered_map<std::string, std::int64_t>;

//! The media key of one file: the media object's identifier (or none), the
//! file's position in it, and its FILE text (its title when the text is
//! empty). Equal keys are the same media item.
using MediaKey = std::tuple<std::optional<std::string>, std::size_t, std::string>;

//! The media key of the file at `index` of the object.
MediaKey media_key_of(const gedcom::GMediaObject& object, std::size_t index);

//! The citations and settings of plain person and family records, held back
//! to be written together: a statement per row costs far more than the rows.
//! While `active`, the citation and kept-detail writers add to it instead of
//! writing; nothing else may write settings, citations or change-log rows in
//! between, so it is flushed before any such write. A citation's id is known before its row is written: nothing
//! else creates citations until the flush.
struct PendingDetails {
  bool active = false;
  std::vector<store::CitationInput> citations;  //!< in the order of their ids
  std::int64_t first_citation_id = 0;           //!< the id of the first of them
  std::vector<bool> citation_note_private;      //!< the record-note privacy of each
  //! The first `held_settings` are held, in order; the rows after them are
  //! those of earlier flushes, kept for their texts' room.
  std::vector<store::SettingWrite> settings;
  std::size_t held_settings = 0;
};

//! The next setting row to hold, its name and value to be assigned. A row
//! of an earlier flush is given when there is one: assigning a text no
//! longer than its old one needs no new room.
store::SettingWrite& next_held_setting(PendingDetails& pending);

//! What the phases after the persons need of one person record: its
//! identifier, FAMC links and FAMS families with their orders.
struct PersonLinks {
  std::string xref;                                         //!< bare, empty when none
  std::vector<gedcom::GChildLink> child_of;                 //!< FAMC links
  std::vector<std::string> spouse_of;                       //!< FAMS families
  std::vector<std::optional<std::uint32_t>> spouse_orders;  //!< parallel to spouse_of, or empty
};

//! Receives one group of records, in file order.
template <class Record>
using RecordGroupVisitor = std::function<Outcome(std::span<const Record>)>;

//! The persons or the families of the file, handed over a group at a time
//! so that a file read as it is imported never holds them all.
template <class Record>
struct RecordsOfFile {
  std::vector<std::string> xrefs;  //!< each record's bare identifier, in file order
  //! Calls the visitor on each group of at most `group_size` records, in
  //! file order, and stops at its first failure.
  std::function<Outcome(std::size_t group_size, const RecordGroupVisitor<Record>&)> each_group;
};

//! The records of the file the import takes a group at a time.
struct GroupedRecords {
  RecordsOfFile<gedcom::GIndividual> persons;  //!< INDI records
  RecordsOfFile<gedcom::GFamily> families;     //!< FAM records
};

//! The persons and families of a document held whole.
GroupedRecords grouped_records_of(const gedcom::GedcomDocument& document);

//! Everything one pass shares between its phases.
struct ImportContext {
  store::TreeDocument& doc;                //!< the tree, inside the import transaction
  const gedcom::GedcomDocument& document;  //!< the file being imported; its persons and families are in `grouped`
  const GroupedRecords& grouped;           //!< the file's persons and families
  std::string base_folder;                 //!< where relative media paths resolve
  OutsideMedia outside_media;              //!< whether media outside `base_folder` are linked
  ImportTally tally;                       //!< what the pass returns
  std::unordered_map<std::string, const gedcom::GMediaObject*> media_objects;  //!< OBJE records by id
  std::unordered_set<std::string> kept_names_before;                //!< gedcom-extra settings older than the pass
  std::int64_t media_link_mark = 0;                                 //!< largest media_link id before the pass
  std::unordered_map<std::string, std::string> albums;              //!< album record pointer ("@A1@") to its title
  std::vector<gedcom::Node> custom_records;                         //!< copies of the custom records, renamed
  std::string header_setting;                                       //!< "gedcom-header:" + UUID
  std::string records_setting;                                      //!< "gedcom-records:" + UUID
  std::unordered_map<std::string, std::string> shared_notes;        //!< NOTE record id to text
  XrefMap repositories;                                             //!< REPO id to repository row
  XrefMap sources;                                                  //!< SOUR id to master_source row
  XrefMap persons;                                                  //!< INDI id to person row
  XrefMap families;                                                 //!< FAM id to relationship row
  std::unordered_map<std::string, std::string> pointers;            //!< "@old@" to the new reference
  std::unordered_map<std::string, std::int64_t> synthetic_sources;  //!< key to made-up source row
  std::map<MediaKey, std::int64_t> media_items;                     //!< media key to the item made for it
  std::unordered_set<std::string> imported_objects;                 //!< media objects that gave a media item
  std::vector<std::pair<std::int64_t, std::string>> pointer_facts;  //!< fact id, pointer value
  std::vector<std::string> pointer_detail_names;  //!< kept details of the pass whose text may hold a pointer
  PendingDetails pending;                         //!< rows of plain records not yet written
  FamilyRows family_rows;                         //!< the families phase's couples and links
  std::optional<KnownChildLinks> made_links;      //!< the links the families phase made, when it kept them
  std::vector<PersonLinks> person_links;          //!< of each person, in file order, once the persons phase wrote it
};

//! Whether the text is a record pointer other than "@VOID@".
bool is_record_pointer(std::string_view text);

//! The text without leading and trailing white space.
std::string_view trim_text(std::string_view text);

//! Stores the kept details of one record under "gedcom-extra:{entity}:{id}",
//! its web links, and (for records that have one) its record note and
//! privacy.
[[nodiscard]] Outcome store_gedcom_extras(ImportContext& context, core::TargetKind entity, std::int64_t id,
                                          const gedcom::ExchangeExtras& extras);

//! Writes the one record note of a record, keeping an existing row's privacy.
[[nodiscard]] Outcome upsert_record_note(ImportContext& context, core::TargetKind entity, std::int64_t id,
                                         std::string_view text);

//! Imports one citation for the target (kind NoKind: stand-alone).
[[nodiscard]] Outcome import_gedcom_citation(ImportContext& context, const gedcom::GCitationRecord& citation,
                                             core::TargetKind kind, std::int64_t target_id);

//! Whether the citation makes only the rows PendingDetails holds: a citation
//! of a known source without a note, media, references, field values, web
//! links or record note.
bool is_plain_citation(const ImportContext& context, const gedcom::GCitationRecord& citation);

//! Writes the held-back rows, in the order they were added; then nothing is
//! held back.
[[nodiscard]] Outcome flush_pending_details(ImportContext& context);

//! Imports the media links of one record.
[[nodiscard]] Outcome import_gedcom_media(ImportContext& context, const std::vector<gedcom::GMediaObject>& links,
                                          core::TargetKind kind, std::int64_t target_id);

//! The album records among the custom records: each "_ALBUM" or "ALBUM"
//! record with an identifier, by its pointer as written, to the trimmed text
//! of its first TITL line; a blank title gives no entry, a later record of
//! the same identifier replaces an earlier one.
std::unordered_map<std::string, std::string> scan_album_records(const std::vector<gedcom::Node>& records);

//! A copy of a media object's kept details for the media item made from it.
gedcom::ExchangeExtras media_item_extras(const gedcom::GMediaObject& object);

//! Keeps, of the nested details under FILE lines, only those of the file at
//! `index`, as the details of the item's one file (occurrence 0).
void keep_file_nested_unknown(gedcom::ExchangeExtras& extras, unsigned index);

//! Phase 14: media objects no record linked become unlinked media items.
[[nodiscard]] Outcome import_unlinked_media(ImportContext& context);

//! The source template of a SOUR record's kept details, linked to the new
//! source with its field values, without a history step.
[[nodiscard]] Outcome import_source_template(ImportContext& context, std::int64_t source_id,
                                             const gedcom::GSource& source);

//! Phases 8 to 10: repositories, sources and stand-alone citations.
[[nodiscard]] Outcome import_sources_phase(ImportContext& context);

//! Phase 11: persons with their names, facts, notes, citations and media.
[[nodiscard]] Outcome import_persons_phase(ImportContext& context);

//! Phase 12: families and child links.
[[nodiscard]] Outcome import_families_phase(ImportContext& context);

//! Phase 13: the spouse orders the person records give, read back from the
//! relationships written.
[[nodiscard]] Outcome import_spouse_orders(ImportContext& context);

//! Phases 14 to 19: unlinked media objects, ancestor cycles, identifier collisions,
//! pointer facts, rewriting of kept details, kept header and records.
[[nodiscard]] Outcome import_closing_phases(ImportContext& context);

//! The fact row one event of a person or relationship makes (its custom
//! type found or added for EVEN and FACT lines with a type); the error text
//! of a failed store call.
[[nodiscard]] std::expected<store::FactInput, std::string> import_fact_input(ImportContext& context,
                                                                             const gedcom::GEvent& event,
                                                                             core::TargetKind owner,
                                                                             std::int64_t owner_id, bool preferred);

//! Imports what hangs off the new fact row of one event: the pointer to
//! resolve later, its media, note, kept details and citations.
[[nodiscard]] Outcome import_fact_details(ImportContext& context, const gedcom::GEvent& event, std::int64_t fact);

//! A copy of the kept details in which nested details tagged `tag` carry the
//! row id recorded for their occurrence; those without one are dropped.
gedcom::ExchangeExtras bind_nested(const gedcom::ExchangeExtras& extras, std::string_view tag,
                                   const std::map<unsigned, std::int64_t>& ids);

}  // namespace qvl::migrate::detail
