// Notes of persons, couples and facts (table `note`).
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class TreeDocument;

//! One note of a record.
struct Note {
  std::int64_t id = 0;      //!< row id
  LinkTarget target;        //!< the record it belongs to (an unknown kind reads as person)
  std::string category;     //!< free category
  std::string text;         //!< the note text; NULL reads as empty
  bool is_private = false;  //!< `private`
  std::string format;       //!< "plain" or "markup", as stored

  bool operator==(const Note&) const = default;
};

//! Creates a note; the format must be exactly "markup" or "plain", else the
//! Message "Unknown note format “{format}”" and nothing is written. Gives
//! the new id; SQLite errors are returned.
[[nodiscard]] std::expected<std::int64_t, StoreError> insert_note(TreeDocument& doc, core::TargetKind kind,
                                                                  std::int64_t target_id, std::string_view category,
                                                                  std::string_view text, bool is_private,
                                                                  std::string_view format);

//! The notes of a record by id; the first unreadable row is the error.
[[nodiscard]] std::expected<std::vector<Note>, StoreError> notes_of_target(TreeDocument& doc, core::TargetKind kind,
                                                                           std::int64_t target_id);

//! Writes {"id","target","category","text","private","format"}.
void write_json(json::Writer& writer, const Note& note);

}  // namespace qvl::store
