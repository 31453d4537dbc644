// The parts of each person from which the front end builds the entries of
// the name index under the user's name options: the first name's parts,
// the title, an "also known as" fact, the further names and, for women, a
// married surname. Read-only.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class TreeDocument;

//! One further name of a person; parts trimmed, blank ones absent.
struct AlternateName {
  std::optional<std::string> given;    //!< given names
  std::optional<std::string> surname;  //!< surname

  bool operator==(const AlternateName&) const = default;
};

//! The name-index parts of one person; every text trimmed, blank ones
//! absent.
struct NameIndexEntry {
  std::int64_t id = 0;                         //!< person id
  std::string sex;                             //!< the stored sex code
  std::optional<std::string> given;            //!< of the first name
  std::optional<std::string> surname;          //!< of the first name, with its particle
  std::optional<std::string> prefix;           //!< of the first name
  std::optional<std::string> suffix;           //!< of the first name
  std::optional<std::string> nickname;         //!< of the first name
  std::optional<std::string> title;            //!< the first TITL fact with text
  std::optional<std::string> aka_fact;         //!< the first AKA or _AKA fact with text
  std::vector<AlternateName> alternates;       //!< the further names with a part, in name order
  std::optional<std::string> married_surname;  //!< sex "F" only: the first spouse surname with text

  bool operator==(const NameIndexEntry&) const = default;
};

//! Writes {"given","surname"}, absent parts as null.
void write_json(json::Writer& writer, const AlternateName& name);

//! Writes {"id","sex","given","surname","prefix","suffix","nickname","title",
//! "aka_fact","alternates","married_surname"}, absent values as null.
void write_json(json::Writer& writer, const NameIndexEntry& entry);

//! The entries of the persons `ids`, in the order given (an id given twice
//! gives its entry twice); an id of no person is left out, and a read of
//! the facts that fails leaves the titles and "also known as" parts absent.
//! Fails with an SQLite error of reading the persons, names or spouse
//! surnames.
[[nodiscard]] std::expected<std::vector<NameIndexEntry>, StoreError> name_index_part_rows(
    TreeDocument& doc, std::span<const std::int64_t> ids);

}  // namespace qvl::store
