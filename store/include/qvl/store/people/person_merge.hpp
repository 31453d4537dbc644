// Merging two person records that describe the same individual: the kept
// person takes over the duplicate's facts (dropping those it already has in
// identical form), notes, citations, media, tags, tasks, web links, couples,
// parent links and names, and the duplicate is deleted, as one undoable step
// merge_person "Merge person". The preview shows both persons with what
// refers to each and the conflicts to expect.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "qvl/store/people/person_summary.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class TreeDocument;

//! What a merge moved, copied and dropped.
struct MergeResult {
  std::uint64_t moved_facts = 0;              //!< facts of the duplicate now the kept person's
  std::uint64_t dropped_duplicate_facts = 0;  //!< duplicate's facts identical to one of the kept person
  std::uint64_t moved_notes = 0;              //!< notes copied to the kept person
  std::uint64_t moved_citations = 0;          //!< citation links copied
  std::uint64_t moved_media = 0;              //!< media links copied
  std::uint64_t moved_tags = 0;               //!< tag links copied
  std::uint64_t moved_parent_links = 0;       //!< links with the duplicate as child, copied
  std::uint64_t moved_spouse_links = 0;       //!< couples of the duplicate given the kept person in its place
  std::uint64_t moved_children = 0;           //!< child links of those couples, which follow them
  std::uint64_t moved_names = 0;              //!< names moved as alternate names

  bool operator==(const MergeResult&) const = default;
};

//! Both persons before a merge, what refers to each, and the conflicts to
//! expect.
struct MergePreview {
  PersonSummary keep;                       //!< the person that stays
  PersonSummary duplicate;                  //!< the person merged into it
  std::int64_t keep_facts = 0;              //!< facts of the kept person
  std::int64_t duplicate_facts = 0;         //!< facts of the duplicate
  std::int64_t keep_notes = 0;              //!< notes on the kept person
  std::int64_t duplicate_notes = 0;         //!< notes on the duplicate
  std::int64_t keep_citations = 0;          //!< citation links to the kept person
  std::int64_t duplicate_citations = 0;     //!< citation links to the duplicate
  std::int64_t keep_media = 0;              //!< media links to the kept person
  std::int64_t duplicate_media = 0;         //!< media links to the duplicate
  std::int64_t keep_parent_links = 0;       //!< links with the kept person as child
  std::int64_t duplicate_parent_links = 0;  //!< links with the duplicate as child
  std::int64_t keep_spouse_links = 0;       //!< couples of the kept person
  std::int64_t duplicate_spouse_links = 0;  //!< couples of the duplicate
  std::int64_t duplicate_children = 0;      //!< child links of the duplicate's couples
  std::vector<std::string> conflicts;       //!< what the merge will have to settle, in a fixed order

  bool operator==(const MergePreview&) const = default;
};

//! The preview of merging `duplicate_id` into `keep_id`; writes nothing.
//! Fails with "cannot merge a person with themselves" for equal ids,
//! "person not found" when either is missing, or the SQLite error.
[[nodiscard]] std::expected<MergePreview, StoreError> merge_preview_rows(TreeDocument& doc, std::int64_t keep_id,
                                                                         std::int64_t duplicate_id);

//! Merges `duplicate_id` into `keep_id`; gives the counts. Fails with
//! "cannot merge a person with themselves" for equal ids, "person not
//! found" when either is missing, or the first error of any statement, in
//! which case nothing of the merge stays and no step is recorded.
[[nodiscard]] std::expected<MergeResult, StoreError> merge_person_edit(TreeDocument& doc, std::int64_t keep_id,
                                                                       std::int64_t duplicate_id);

//! Writes the ten counts in declaration order.
void write_json(json::Writer& writer, const MergeResult& result);

//! Writes the sixteen members in declaration order; `conflicts` is `[]`
//! when there is nothing to warn about.
void write_json(json::Writer& writer, const MergePreview& preview);

}  // namespace qvl::store
