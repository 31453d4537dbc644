// What the export's record building hands to its collection: the document
// built from the tree's tables, the facts each exported person showed (for
// the living test) and the kept details that had to be left out because no
// exported line can carry them. Internal to the export.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <unordered_map>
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

//! Person cross-reference -> the (tag, date text) of each exported fact.
using LivingEvidence = std::unordered_map<std::string, std::vector<LivingFact>>;

//! The document as the tables give it, before masking, scope and filters.
struct BuiltRecords {
  gedcom::GedcomDocument document;      //!< every record the two flags let through
  LivingEvidence evidence;              //!< facts per exported person, when asked for
  std::vector<LeftOutDetail> left_out;  //!< kept structures no exported line carries
};

//! Builds the export document from the tables. `exclude_private` leaves out
//! private persons, couples, facts, notes and child links; `privacy_active`
//! leaves out private media and links too; `living_test` gathers the
//! evidence (left empty otherwise). A kept header or record list that does
//! not read fails with the reader's text; any other failure with the
//! store's text.
[[nodiscard]] std::expected<BuiltRecords, std::string> write_export_records(store::TreeDocument& doc,
                                                                            bool exclude_private, bool privacy_active,
                                                                            bool living_test);

//! Removes from `extras` every kept structure of `tag` whose identity is
//! absent or not among `identities` (each one listed in `left_out` under
//! `owner`), then records `identities` as what the record writes for `tag`.
void register_exported_identities(gedcom::ExchangeExtras& extras, const std::string& tag,
                                  std::vector<std::int64_t> identities, const std::string& owner,
                                  std::vector<LeftOutDetail>& left_out);

}  // namespace qvl::migrate
