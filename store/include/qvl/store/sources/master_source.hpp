// Master sources: the books, registers and documents that citations point
// into.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/store/db/sqlite.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class TreeDocument;

//! The input of a new master source.
struct MasterSourceInput {
  std::string title;                              //!< required (not blank); stored as given
  std::optional<std::string> author;              //!< author
  std::optional<std::string> publisher_name;      //!< publisher
  std::optional<std::string> publisher_location;  //!< place of publication
  std::optional<std::string> publish_date;        //!< date of publication
  std::optional<std::int64_t> repository_id;      //!< where the source is kept
  std::optional<std::string> call_number;         //!< the repository's reference
  std::optional<std::string> comments;            //!< free comments
};

//! One master source row.
struct MasterSource {
  std::int64_t id = 0;                            //!< row id
  std::string title;                              //!< title
  std::optional<std::string> author;              //!< author
  std::optional<std::string> publisher_name;      //!< publisher
  std::optional<std::string> publisher_location;  //!< place of publication
  std::optional<std::string> publish_date;        //!< date of publication
  std::optional<std::int64_t> repository_id;      //!< where the source is kept
  std::optional<std::string> call_number;         //!< the repository's reference
  std::optional<std::string> comments;            //!< free comments
  std::int64_t source_type = 0;                   //!< source type code
  std::optional<std::string> template_data;       //!< stored template data

  bool operator==(const MasterSource&) const = default;
};

//! Creates a master source; "source title required" when the title is blank
//! after trimming. Gives the new id; SQLite errors are returned.
[[nodiscard]] std::expected<std::int64_t, StoreError> insert_master_source(TreeDocument& doc,
                                                                           const MasterSourceInput& input);

//! Maps a row whose columns 0 to 10 are id, title, author, publisher_name,
//! publisher_location, publish_date, repository_id, call_number, comments,
//! source_type and template_data; a value of the wrong type (a NULL title)
//! is the access layer's error.
[[nodiscard]] std::expected<MasterSource, StoreError> master_source_from_row(const Row& row);

//! Every master source by title without regard to case; the first
//! unreadable row is the error.
[[nodiscard]] std::expected<std::vector<MasterSource>, StoreError> list_master_source_rows(TreeDocument& doc);

//! Writes the eleven members in declaration order; absent values as null.
void write_json(json::Writer& writer, const MasterSource& source);

}  // namespace qvl::store
