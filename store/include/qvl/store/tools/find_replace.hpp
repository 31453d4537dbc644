// Find and replace over the whole tree: six kinds of text (given names,
// surnames, place names, fact descriptions, note texts, source titles) are
// searched for a piece of text; the preview lists every record whose text
// would change with its text before and after, and the apply replaces the
// text in all or in chosen hits as one workspace history step.
//
// The apply computes the hits again from the tree as it is, so it changes
// exactly what a preview now would show, whatever the user saw earlier.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/store/db/store_error.hpp"
#include "qvl/store/tools/id_list_snapshots.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::tools {

//! The kinds of text searched, in the order they are searched and listed.
enum class ReplaceField : std::uint8_t {
  Given,        //!< person_name.given
  Surname,      //!< person_name.surname
  Place,        //!< place.name (and its display_name along with it)
  Description,  //!< fact.description
  Note,         //!< note.text
  SourceTitle,  //!< master_source.title
};

//! "given", "surname", "place", "description", "note" or "source_title".
std::string_view replace_field_name(ReplaceField field);

//! A find-and-replace request.
struct FindReplace {
  std::string find;                  //!< text looked for
  std::string replace;               //!< text put in its place
  bool match_case = false;           //!< characters must be equal, not only equal in lower case
  bool whole_word = false;           //!< matches must not touch letters or digits
  std::vector<ReplaceField> fields;  //!< kinds of text to search (order and repeats do not matter)
};

//! One record whose text would change.
struct ReplaceHit {
  ReplaceField field = ReplaceField::Given;  //!< kind of text
  std::string field_label;                   //!< "Given name", "Surname", "Place", …
  std::int64_t id = 0;                       //!< row id in the field's table
  std::string record;                        //!< what the record is, for the user
  std::optional<std::int64_t> person_id;     //!< the person the text belongs to, when there is one
  std::string before;                        //!< whole current text (NULL as empty)
  std::string after;                         //!< whole text after replacement

  bool operator==(const ReplaceHit&) const = default;
};

//! A hit chosen for applying: equal field and id.
struct ReplaceKey {
  ReplaceField field = ReplaceField::Given;  //!< kind of text
  std::int64_t id = 0;                       //!< row id
};

//! Every hit of the request, field by field in field order, by ascending id
//! within a field; empty for an empty `find`. Reads only; the first SQLite
//! error is returned.
[[nodiscard]] std::expected<std::vector<ReplaceHit>, StoreError> find_replace_matches(TreeDocument& doc,
                                                                                      const FindReplace& request);

//! Recomputes the hits and replaces those `only` chooses (all when absent,
//! none for an empty list) as one step labelled "Replace “{find}” with
//! “{replace}”"; gives how many hits were replaced (0: no step). Fails, with
//! everything rolled back, with "A place named “{after}” already exists.
//! Merge the two places in the Places workspace instead." or an SQLite error.
[[nodiscard]] std::expected<std::uint64_t, StoreError> apply_find_replace(
    TreeDocument& doc, const FindReplace& request, const std::optional<std::vector<ReplaceKey>>& only);

//! Writes `hits` in order inside one workspace edit labelled `label` whose
//! scope is `ids`, then refreshes the summaries of `ids.persons` in order;
//! gives the number of hits. Errors as apply_find_replace.
[[nodiscard]] std::expected<std::uint64_t, StoreError> find_replace_edit(TreeDocument& doc, std::string_view label,
                                                                         const std::vector<ReplaceHit>& hits,
                                                                         const FindReplace& request,
                                                                         const FindReplaceIds& ids);

//! Writes the seven members in declaration order, the field as its name
//! and an absent person id as null.
void write_json(json::Writer& writer, const ReplaceHit& hit);

}  // namespace qvl::store::tools
