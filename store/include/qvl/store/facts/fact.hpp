// Facts: dated, placed statements about a person or a couple (a birth, a
// marriage, an occupation). Creating a fact from the editor's input,
// rewriting one, choosing the preferred fact of a tag, listing the facts of a
// record with what the fact list shows, and listing the fact types.
//
// The free date text becomes sort keys and the free place text a place row
// here, so every caller gets the same derivations. Nothing here opens a
// transaction or undoes a partial write: the caller's savepoint does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/core/date.hpp"
#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class PlaceResolver;
class TreeDocument;

//! The input of every fact write.
struct FactInput {
  LinkTarget owner;                        //!< person or relationship the fact belongs to
  std::string tag;                         //!< fact tag, stored unchanged
  std::optional<std::string> date_text;    //!< date as typed or imported
  std::optional<std::string> place;        //!< place as typed or imported
  std::optional<std::string> description;  //!< stored unchanged
  std::optional<std::string> status;       //!< stored unchanged
  bool preferred = false;                  //!< make it the preferred fact of its tag
  bool is_private = false;                 //!< `private`: privacy flag
};

//! One row of a record's fact list.
struct FactView {
  std::int64_t id = 0;                     //!< fact id
  LinkTarget owner;                        //!< the record that was asked for
  std::string tag;                         //!< fact tag
  std::string name;                        //!< fact type's name, else the built-in name or the tag
  std::optional<core::DateValue> date;     //!< parsed stored date text
  std::optional<std::string> date_raw;     //!< stored date text
  std::optional<std::int64_t> place_id;    //!< place row
  std::optional<std::string> place;        //!< that place's name, when it can be read
  std::optional<std::string> description;  //!< description
  std::optional<std::string> status;       //!< status
  bool preferred = false;                  //!< preferred fact of its tag
  bool is_private = false;                 //!< `private`
  std::int64_t citation_count = 0;         //!< citation links of the fact
  std::int64_t note_count = 0;             //!< notes of the fact
  std::int64_t media_count = 0;            //!< media links of the fact
  std::int64_t web_link_count = 0;         //!< web links of the fact
  std::int64_t task_count = 0;             //!< tasks of the fact
};

//! One fact_type row as the fact-type pickers list it.
struct FactTypeRow {
  std::string tag;         //!< GEDCOM or custom tag
  std::string name;        //!< display name
  std::string fact_class;  //!< `class` text
};

//! The columns a fact write derives from its input.
struct DerivedFact {
  std::optional<std::string> date_text;  //!< date text trimmed; absent when blank
  std::optional<std::string> sort1;      //!< lower sort key of the date
  std::optional<std::string> sort2;      //!< upper sort key of the date
  std::optional<std::int64_t> place_id;  //!< place row of the place text
};

//! The trimmed date with its sort keys and the place row of the place text
//! (found or created, get_or_create_place); SQLite errors are returned.
[[nodiscard]] std::expected<DerivedFact, StoreError> derive_fact_columns(TreeDocument& doc, const FactInput& input);

//! derive_fact_columns for one of many facts written together, the place
//! found or created through `places` (PlaceResolver).
[[nodiscard]] std::expected<DerivedFact, StoreError> derive_fact_columns(PlaceResolver& places, const FactInput& input);

//! Creates the fact (trimmed date with its sort keys, place row from the
//! place text); when preferred it becomes the only preferred fact of its
//! owner and tag. Gives the new id; SQLite errors are returned.
[[nodiscard]] std::expected<std::int64_t, StoreError> insert_fact(TreeDocument& doc, const FactInput& input);

//! insert_fact, then refresh_person_summary of a person owner.
[[nodiscard]] std::expected<std::int64_t, StoreError> insert_fact_and_refresh(TreeDocument& doc,
                                                                              const FactInput& input);

//! Rewrites tag, date, place, description, status and private flag; owner
//! and preferred flag stay. "fact not found" when there is no such fact
//! (nothing is created then).
[[nodiscard]] std::expected<void, StoreError> update_fact_row(TreeDocument& doc, std::int64_t fact_id,
                                                              const FactInput& input);

//! After a rewrite: a preferred fact becomes again the only preferred fact of
//! its (possibly new) tag, and a person owner's summary is refreshed. A
//! missing fact is "Query returned no rows".
[[nodiscard]] std::expected<void, StoreError> reassert_preferred_fact(TreeDocument& doc, const LinkTarget& owner,
                                                                      std::int64_t fact_id);

//! Makes the fact the only preferred one of its owner and tag and refreshes
//! a person owner's summary; "fact not found" when there is no such fact.
[[nodiscard]] std::expected<void, StoreError> set_preferred_fact_row(TreeDocument& doc, std::int64_t fact_id);

//! The facts of a record: dated ones first by sort key, then undated, ties
//! by id; each with its type name, parsed date, place name and attachment
//! counts. The first unreadable row is the error.
[[nodiscard]] std::expected<std::vector<FactView>, StoreError> facts_of_target(TreeDocument& doc,
                                                                               const LinkTarget& owner);

//! Every fact type (tag, name, class) by name without regard to case.
[[nodiscard]] std::expected<std::vector<FactTypeRow>, StoreError> list_fact_type_rows(TreeDocument& doc);

//! Writes the seventeen members in declaration order ("private" for
//! is_private); an absent date or text as null.
void write_json(json::Writer& writer, const FactView& view);
//! About the length of the fact's compact text (the lengths of its texts
//! plus a fixed share for its keys, numbers and date), for a large text
//! written into one buffer.
std::size_t json_size_hint(const FactView& view);

}  // namespace qvl::store
