// The report snapshot: one picture of the whole open tree from which the
// front end draws its reports and charts: every person in full detail,
// every couple with its facts, the sources cited by facts and the preferred
// parent couple of each child. In a privatized tree the names of living
// persons are replaced by a placeholder before the record leaves the back
// end; everything else a report must hide is the front end's to hide.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "qvl/core/person_name.hpp"
#include "qvl/store/db/side_reads.hpp"
#include "qvl/store/facts/fact.hpp"
#include "qvl/store/people/person_detail.hpp"
#include "qvl/store/people/person_detail_table.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::tools {

//! One couple of the tree with its facts.
struct SnapshotCouple {
  std::int64_t id = 0;                        //!< relationship id
  std::optional<std::int64_t> person1_id;     //!< first partner
  std::optional<std::int64_t> person2_id;     //!< second partner
  std::string status;                         //!< as stored
  std::string nature;                         //!< as stored
  bool is_private = false;                    //!< `private`
  std::vector<FactView> facts;                //!< facts of the couple
  std::optional<std::string> auto_reference;  //!< automatic reference number
};

//! One citation of a fact.
struct FactSourceRow {
  std::int64_t fact_id = 0;           //!< the cited fact
  std::optional<std::string> source;  //!< its master source's title, when that source exists
  std::optional<std::string> page;    //!< the citation's page number
  std::int64_t certainty = 0;         //!< the link's certainty (NULL reads as 0)

  bool operator==(const FactSourceRow&) const = default;
};

//! One child link marked preferred.
struct SnapshotChildLink {
  std::int64_t child_id = 0;         //!< the child
  std::int64_t relationship_id = 0;  //!< its preferred parent couple

  bool operator==(const SnapshotChildLink&) const = default;
};

//! The whole picture; every member always written.
struct ReportSnapshot {
  PersonDetailTable people;                          //!< by person id, siblings included
  std::vector<SnapshotCouple> couples;               //!< rel_type 'couple', by id
  std::vector<FactSourceRow> citations;              //!< by fact id, then citation id
  std::vector<SnapshotChildLink> preferred_parents;  //!< by child id, then link id
};

//! Reads the picture, giving persons and couples their automatic reference
//! numbers (which may number records that lack one: the only write) and
//! masking living persons' names in a privatized tree. The first failure is
//! the answer: the SQLite layer's text for this file's own statements, the
//! store error's display text for the store's reads.
//! With `side`, the persons' rows are read side by side; the caller's
//! `beside` parts run with them (reads of its own that need the tree).
[[nodiscard]] std::expected<ReportSnapshot, std::string> build_report_snapshot(
    TreeDocument& doc, SideReads* side = nullptr, std::span<const SideReads::Part> beside = {});

//! The placeholder name of each listed person whose id is in `living`,
//! built from that person's own names.
std::unordered_map<std::int64_t, core::PersonName> living_placeholder_names(
    const PersonDetailTable& people, const std::unordered_set<std::int64_t>& living);

//! Gives each living listed person the single placeholder name and shows
//! it as the display name wherever a listed living person is a parent,
//! partner, child or sibling. Nothing else changes.
void mask_living_in_report(PersonDetailTable& people, const std::unordered_set<std::int64_t>& living);

//! Writes the eight members in declaration order ("private" for is_private).
void write_json(json::Writer& writer, const SnapshotCouple& couple);
//! Writes {"fact_id","source","page","certainty"}.
void write_json(json::Writer& writer, const FactSourceRow& row);
//! Writes {"child_id","relationship_id"}.
void write_json(json::Writer& writer, const SnapshotChildLink& link);
//! Writes {"people","couples","citations","preferred_parents"}.
void write_json(json::Writer& writer, const ReportSnapshot& snapshot);
//! About the length of the snapshot's compact text (the lengths of its
//! texts plus a fixed share per record), so it is written into one buffer.
std::size_t json_size_hint(const ReportSnapshot& snapshot);

}  // namespace qvl::store::tools
