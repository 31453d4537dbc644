// What the export's record building hands to its collection: the records
// other than persons and families, built from the tree's tables; the
// persons and families, built one at a time from what was read of their
// tables, so that the whole tree is never held as records; and the kept
// details that had to be left out because no exported line can carry them.
// Internal to the export.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "qvl/gedcom/document.hpp"
#include "qvl/migrate/gedcom_export.hpp"

namespace qvl::store {
class TreeDocument;
}

namespace qvl::migrate {

//! A kept structure left out of the export: the record it belonged to
//! ("I12", "F3") and the tag of the line it hung under ("NAME", "NOTE").
struct LeftOutDetail {
  std::string owner;  //!< cross-reference of the record
  std::string tag;    //!< tag of the structure
};

//! A family the export writes, by the persons it names before any filter.
struct FamilyMembers {
  std::int64_t id = 0;                  //!< the couple
  std::optional<std::int64_t> husband;  //!< the partner written as HUSB
  std::optional<std::int64_t> wife;     //!< the partner written as WIFE
  std::vector<std::int64_t> children;   //!< in the family's order
};

struct BuiltRecords;

//! The person and family records, built on demand: each table is read once
//! for all of them, and what a record takes from it is given up when the
//! record is built. Persons are in id order, families in couple order; each
//! record is built at most once.
class PeopleRecords {
 public:
  PeopleRecords();
  ~PeopleRecords();
  PeopleRecords(PeopleRecords&&) noexcept;
  PeopleRecords& operator=(PeopleRecords&&) noexcept;

  //! The persons the export may write.
  std::size_t person_count() const;
  //! The id of person `k`.
  std::int64_t person_id(std::size_t k) const;
  //! The families the export may write.
  std::size_t family_count() const;
  //! The members of family `k`.
  FamilyMembers family_members(std::size_t k) const;

  //! The INDI record of person `k`; `evidence`, when given, gets the tag
  //! and date text of each of its facts.
  gedcom::GIndividual build_individual(std::size_t k, std::vector<LivingFact>* evidence,
                                       std::vector<LeftOutDetail>& left_out);
  //! The FAM record of family `k`.
  gedcom::GFamily build_family(std::size_t k, std::vector<LeftOutDetail>& left_out);
  //! Takes the facts no record took (those of owners not written), for
  //! the kept details they leave out.
  void take_remaining_facts(std::vector<LeftOutDetail>& left_out);

  struct State;

 private:
  friend std::expected<BuiltRecords, std::string> write_export_records(store::TreeDocument&, bool, bool);
  std::unique_ptr<State> state_;
};

//! The records as the tables give them, before masking, scope and filters.
struct BuiltRecords {
  gedcom::GedcomDocument document;               //!< every record but persons and families the flags let through
  PeopleRecords people;                          //!< the persons and families
  std::unordered_set<std::string> linked_media;  //!< identifiers of the media objects that links use
  std::vector<LeftOutDetail> left_out;           //!< kept structures no exported line carries
};

//! Reads the tables the export is built from and builds its records but
//! persons and families. `exclude_private` leaves out private persons,
//! couples, facts, notes and child links; `privacy_active` leaves out
//! private media and links too. A kept header or record list that does not
//! read fails with the reader's text; any other failure with the store's
//! text.
[[nodiscard]] std::expected<BuiltRecords, std::string> write_export_records(store::TreeDocument& doc,
                                                                            bool exclude_private, bool privacy_active);

//! Fits the media references of one media list to where the file goes.
using MediaFit = std::function<void(std::vector<gedcom::GMediaObject>&)>;

//! Where an export's text goes instead of the preview's text: a file
//! written as the text is finished, so a large tree's file is not held
//! whole in memory beside the lines it is made from.
class ExportTextTarget {
 public:
  virtual ~ExportTextTarget() = default;
  //! Called once, when everything that can fail before writing has
  //! passed; a failure ends the export with its text.
  [[nodiscard]] virtual std::expected<void, std::string> open() = 0;
  //! Takes the next piece of the text.
  virtual void write(std::string_view bytes) = 0;
  //! The text could not be finished, for this reason (the system's text).
  virtual void fail(std::string reason) = 0;
  //! A folder on disk where a large file's written records may wait.
  virtual std::filesystem::path spill_folder() const = 0;
};

//! The tree's records after the privatized tree's masking, the privacy and
//! scope options and the note rules, written as a file's text with this
//! header, each person and family as soon as it is made; `fit` is applied
//! to every media list first. The text goes to `target` when one is given
//! (the preview's text stays empty), else into the preview. The report
//! lines are in the summary's warnings. Fails with the store's text, the
//! reader's text of a kept header or record list that does not read, a
//! private-id query's own text, or the target's failure to open.
[[nodiscard]] std::expected<ExportPreview, std::string> write_export_text(store::TreeDocument& doc,
                                                                          const ExportOptions& options,
                                                                          const gedcom::GedcomHeaderInfo& header,
                                                                          const MediaFit& fit,
                                                                          ExportTextTarget* target);

//! Removes from `extras` every kept structure of `tag` whose identity is
//! absent or not among `identities` (each one listed in `left_out` under
//! `owner`), then records `identities` as what the record writes for `tag`.
void register_exported_identities(gedcom::ExchangeExtras& extras, const std::string& tag,
                                  std::vector<std::int64_t> identities, const std::string& owner,
                                  std::vector<LeftOutDetail>& left_out);

}  // namespace qvl::migrate
