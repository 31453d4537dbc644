// The family group sheet of one person: the person, parents and siblings,
// every family the person founded with partner, status, marriage date and
// children, and the person's own facts and notes. The front end draws the
// sheet; this only reads.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/store/facts/fact.hpp"
#include "qvl/store/attachments/note.hpp"
#include "qvl/store/people/person_detail.hpp"
#include "qvl/store/people/person_summary.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::tools {

//! One couple of the person with its children.
struct SpouseFamily {
  PersonSummary spouse;                 //!< the partner, as the person's spouse link carries it
  std::int64_t relationship_id = 0;     //!< the couple
  std::string status;                   //!< the couple's stored status text
  std::optional<std::string> marriage;  //!< stored date text of the first dated MARR fact
  std::vector<PersonSummary> children;  //!< in child order, private links included

  bool operator==(const SpouseFamily&) const = default;
};

//! Everything a family group sheet shows.
struct FamilyGroup {
  PersonSummary person;                 //!< the person, read fresh
  std::vector<RelativeLink> parents;    //!< as the person detail gives them
  std::vector<PersonSummary> siblings;  //!< as the person detail gives them
  std::vector<SpouseFamily> spouses;    //!< one per spouse link, in the detail's order
  std::vector<FactView> facts;          //!< the person's facts
  std::vector<Note> notes;              //!< the person's notes
};

//! The sheet of the person. Fails with "person not found", "relationship
//! not found" (a spouse link to a couple that is gone) or the first SQLite
//! error; a child that cannot be read is left out instead.
[[nodiscard]] std::expected<FamilyGroup, StoreError> family_group_sheet(TreeDocument& doc, std::int64_t person_id);

//! Writes {"spouse","relationship_id","status","marriage","children"};
//! an absent marriage as null.
void write_json(json::Writer& writer, const SpouseFamily& family);

//! Writes {"person","parents","siblings","spouses","facts","notes"}.
void write_json(json::Writer& writer, const FamilyGroup& sheet);

}  // namespace qvl::store::tools
