// The reads that show persons: the full record of one person with its names,
// facts, parents, siblings, spouses, children and notes; the people list with
// its search, order and paging; and the ancestor tree.
//
// Nothing here filters on private flags: private facts, notes, links and
// persons are returned with their flags for the caller to show or hide.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/core/person_name.hpp"
#include "qvl/core/record_codes.hpp"
#include "qvl/store/facts/fact.hpp"
#include "qvl/store/attachments/note.hpp"
#include "qvl/store/people/person_summary.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class FamilyOrderMemo;

class TreeDocument;

//! A related person as the detail and family views show it.
struct RelativeLink {
  PersonSummary person;                  //!< the parent, partner or child
  std::int64_t relationship_id = 0;      //!< the couple that relates them
  std::optional<std::string> nature;     //!< the link's nature on the relevant side
  std::optional<std::string> side;       //!< parents: "father", "mother" or "parent" by sex
  std::optional<std::string> link_side;  //!< parents and children: the couple slot, "father" or "mother"
  bool preferred = false;                //!< the child link's preferred flag
  std::int64_t child_order = 0;          //!< the child link's place
  bool link_private = false;             //!< the child link's private flag

  bool operator==(const RelativeLink&) const = default;
};

//! The full record of one person.
struct PersonDetail {
  std::int64_t id = 0;                        //!< person id
  std::string guid;                           //!< stable guid
  core::Sex sex = core::Sex::Unknown;         //!< sex
  bool is_private = false;                    //!< `private`
  std::vector<core::PersonName> names;        //!< preferred names first, then by id
  std::vector<FactView> facts;                //!< facts_of_target of the person
  std::vector<RelativeLink> parents;          //!< each existing parent of each parent set
  std::vector<PersonSummary> siblings;        //!< other children of the parent sets, when asked
  std::vector<RelativeLink> spouses;          //!< existing partners in spouse order
  std::vector<RelativeLink> children;         //!< children of each relationship
  std::vector<Note> notes;                    //!< notes of the person
  std::int64_t citation_count = 0;            //!< citation links of the person
  std::optional<std::string> auto_reference;  //!< automatic reference number, when filled in
};

//! One person of the ancestor tree.
struct AncestorNode {
  PersonSummary person;                                //!< this person
  std::vector<PersonSummary> spouses;                  //!< partners in spouse order
  std::vector<AncestorNode> parents;                   //!< at most person1 then person2 parent
  std::optional<std::int64_t> parent_relationship_id;  //!< the parent set used
  std::optional<std::string> slot;                     //!< "father" or "mother" slot that led here
};

//! "father" for Male, "mother" for Female, "parent" otherwise.
std::string_view parent_role_label(core::Sex sex);

//! The person's full record (auto_reference absent); siblings only when
//! asked for. "person not found" when the row is missing; SQLite errors of
//! the steps that are not lenient are returned.
[[nodiscard]] std::expected<PersonDetail, StoreError> load_person_detail(TreeDocument& doc, std::int64_t person_id,
                                                                         bool with_siblings);

//! The person's full record with siblings and the automatic reference
//! number, which may first number the persons that have none. The errors of
//! either read are returned.
[[nodiscard]] std::expected<PersonDetail, StoreError> load_person(TreeDocument& doc, std::int64_t person_id);

//! A page of the people list: display names containing the trimmed search
//! (its "%" removed; "_" and the backslash match only themselves), limited
//! to `ids` when given, in display-name order or family-name order, then
//! `limit` rows from `offset`. With `family_order_memo`, the whole list in
//! family-name order is sliced from the order it keeps, worked out and kept
//! when it is not kept for the rows as they are.
[[nodiscard]] std::expected<std::vector<PersonSummary>, StoreError> list_person_summaries(
    TreeDocument& doc, std::string_view search, std::int64_t limit, std::int64_t offset, bool family_name_order,
    const std::optional<std::vector<std::int64_t>>& ids, FamilyOrderMemo* family_order_memo = nullptr);

//! The ancestor tree of the person, `generations` parent levels deep; `slot`
//! names the couple slot through which the child reached this node.
//! "person not found" for a missing root; a missing ancestor drops only its
//! branch.
[[nodiscard]] std::expected<AncestorNode, StoreError> ancestor_rows(TreeDocument& doc, std::int64_t person_id,
                                                                    int generations, std::optional<std::string> slot);

//! Writes the eight members in declaration order; absent texts as null.
void write_json(json::Writer& writer, const RelativeLink& link);

//! Writes the thirteen members in declaration order ("private" for
//! is_private); an absent auto_reference as null.
void write_json(json::Writer& writer, const PersonDetail& detail);

//! Writes {"person","spouses","parents","parent_relationship_id","slot"}.
void write_json(json::Writer& writer, const AncestorNode& node);

}  // namespace qvl::store
