// The Manage Relationships view: every couple, or every side of every
// parent link, of one type across the tree, and the change that gives the
// chosen ones a new type or status as one workspace step ("Change
// relationship" for one entry, "Change relationships" for more).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class TreeDocument;

//! Which entries the view lists.
enum class RelationshipGroup : std::uint8_t {
  Couple,       //!< "couple": couples with both partners
  ParentChild,  //!< "parent_child": each parent side of each child link
};

//! One couple of the view.
struct CoupleKey {
  std::int64_t relationship_id = 0;  //!< the couple

  bool operator==(const CoupleKey&) const = default;
};

//! One side of one child link: "father" is its nature towards the couple's
//! person1, "mother" towards person2, whatever the sexes.
struct ParentLinkKey {
  std::int64_t relationship_id = 0;  //!< the couple
  std::int64_t child_id = 0;         //!< the child
  std::string side;                  //!< "father" or "mother"; other texts are refused when applied

  bool operator==(const ParentLinkKey&) const = default;
};

//! An entry of the view; JSON member "kind" is "couple" or "parent_child".
using RelationshipKey = std::variant<CoupleKey, ParentLinkKey>;

//! One row of the view.
struct ManagedRelationship {
  RelationshipKey key;                //!< what the row stands for
  std::string person1;                //!< couple: first partner's name; link: the parent's name
  std::string person2;                //!< couple: second partner's name; link: the child's name
  std::string rel_type;               //!< couple-type key, or child-nature key
  std::optional<std::string> status;  //!< couple: status key; link: none

  bool operator==(const ManagedRelationship&) const = default;
};

//! The entries of the group whose type key is exactly `type` (and, for
//! couples, whose status key is exactly `status` when one is given), sorted
//! by lower-cased person1 then person2, ties in reading order. Links whose
//! child or parent cannot be read are left out. A read error is returned.
[[nodiscard]] std::expected<std::vector<ManagedRelationship>, StoreError> manage_relationships_rows(
    TreeDocument& doc, RelationshipGroup group, const std::string& type, const std::optional<std::string>& status);

//! Gives the entries the new type and/or status (an empty text counts as
//! none; with neither, 0 and nothing happens) and answers how many records
//! changed. A new status touches couples only; values already held are no
//! change, and no change records no step. Refusals, checked key by key and
//! then for couples: "Choose the first or second parent link explicitly.",
//! the store's missing-link and unknown-nature messages, "{} is not a
//! couple relationship type", "{} is not a relationship status".
[[nodiscard]] std::expected<std::int64_t, StoreError> change_relationships_edit(
    TreeDocument& doc, const std::vector<RelationshipKey>& keys, const std::optional<std::string>& new_type,
    const std::optional<std::string>& new_status);

//! Writes {"kind":"couple","relationship_id"} or {"kind":"parent_child",
//! "relationship_id","child_id","side"}.
void write_json(json::Writer& writer, const RelationshipKey& key);

//! Writes {"key","person1","person2","rel_type","status"}.
void write_json(json::Writer& writer, const ManagedRelationship& row);

}  // namespace qvl::store
