// The spelling scan: every stored text of the chosen areas of a tree that the
// spell checker should read, each with the field and row it came from, a
// sentence telling the user where it was found ("Found in the Birth
// description field for Ann Lee (1850 - 1920)") and the person to open.
//
// It only reads. Note texts are handed over masked (markup blanked, every
// character in place), so ranges the checker reports on them are ranges of
// the stored text, which the correction relies on.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::tools {

//! A part of the tree the user can have checked; the scan visits them in
//! this order whatever order they were asked in.
enum class SpellArea : std::uint8_t { Facts, Notes, Media, Tasks, Sources };

//! One checked text column, in the order of the spell-field table.
enum class SpellField : std::uint8_t {
  FactDescription,   //!< fact.description
  Note,              //!< note.text
  RecordNote,        //!< record_note.text
  MediaCaption,      //!< media_item.caption
  MediaDescription,  //!< media_item.description
  Task,              //!< task.text
  CitationDetail,    //!< citation.page_number
  CitationText,      //!< citation.comment
};

//! Where a field's text is stored. Fixed texts: safe to put into SQL.
struct SpellFieldColumn {
  std::string_view table;   //!< the table holding the text
  std::string_view column;  //!< its column
  SpellArea area;           //!< the area that gathers it
};

//! One gathered text.
struct SpellText {
  SpellField field = SpellField::FactDescription;  //!< which column
  std::int64_t id = 0;                             //!< row id in the field's table
  std::string text;                                //!< the text to check (notes masked)
  std::string found_in;                            //!< the location sentence
  std::optional<std::int64_t> person_id;           //!< the person the text belongs to

  bool operator==(const SpellText&) const = default;
};

//! One row of a scan list statement: id, a text that is never NULL, then
//! an optional text, an optional integer and an optional text whose meaning
//! differs per statement.
struct SpellRow {
  std::int64_t id = 0;                 //!< column 0
  std::string text;                    //!< column 1
  std::optional<std::string> second;   //!< column 2
  std::optional<std::int64_t> number;  //!< column 3
  std::optional<std::string> fourth;   //!< column 4
};

//! A record as the location sentences name it.
struct SpellOwner {
  std::string description;                //!< e.g. "Ann Lee" or "the source Census 1851"
  std::optional<std::int64_t> person_id;  //!< the person to open, when there is one

  bool operator==(const SpellOwner&) const = default;
};

//! The wire word of an area ("facts", "notes", "media", "tasks", "sources").
std::string_view spell_area_name(SpellArea area);

//! The area named exactly by `text`, or nothing.
std::optional<SpellArea> parse_spell_area(std::string_view text);

//! The wire word of a field ("fact_description", …, "citation_text").
std::string_view spell_field_name(SpellField field);

//! The field named exactly by `text`, or nothing.
std::optional<SpellField> parse_spell_field(std::string_view text);

//! The table, column and area of a field.
SpellFieldColumn spell_field_column(SpellField field);

//! Every text of the requested areas (duplicates ignored, visited in area
//! order, rows by ascending id). A list statement that fails, or a row that
//! cannot be read as a spell row, is the error and nothing is returned;
//! failing name lookups fall back to fixed texts instead.
[[nodiscard]] std::expected<std::vector<SpellText>, StoreError> collect_spell_check_texts(
    TreeDocument& doc, std::span<const SpellArea> areas);

//! Every row of `sql` (prepared afresh, no parameters) as a spell row; the
//! first failing step or read is the error.
[[nodiscard]] std::expected<std::vector<SpellRow>, StoreError> query_spell_rows(TreeDocument& doc,
                                                                                std::string_view sql);

//! How the location sentences name the record of kind `kind` (compared
//! exactly) and id `id`, and which person it belongs to. Never fails.
SpellOwner spell_record_description(TreeDocument& doc, std::string_view kind, std::int64_t id);

//! The person's stored display name, or "an unnamed person" when it is
//! missing or blank. Never fails.
std::string spell_person_name(TreeDocument& doc, std::int64_t person_id);

//! The year text of the person's preferred fact with `tag` ("1850",
//! "Bet. 1850-1860", "Bef. 1900", "Aft. 1920"), or "" when there is none
//! or it cannot be read. Never fails.
std::string person_fact_year(TreeDocument& doc, std::int64_t person_id, std::string_view tag);

//! The year text of a stored date text, as person_fact_year gives it.
std::string date_year_text(std::string_view date_text);

}  // namespace qvl::store::tools
