// The full record of every person of the tree at once, for the reads that
// show the whole tree (the report snapshot). The rows are read with a few
// statements over the whole tree and kept as they come, by owner: each
// person's summary is held once however many parents, partners, children
// and siblings list it, and one person's record is put together only when
// it is asked for; the whole table is written straight from the rows, each
// summary written once and copied as text wherever it is listed. A large
// tree thus never sits in memory as a full record per person with a copy
// of every relative in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "qvl/core/person_name.hpp"
#include "qvl/store/db/side_reads.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/people/person_detail.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class TreeDocument;

//! The tree's rows the records are put together from (person_detail.cpp).
struct TreePersonRows;

//! Every person of the tree, by id.
class PersonDetailTable {
 public:
  //! An empty table.
  PersonDetailTable();
  PersonDetailTable(PersonDetailTable&&) noexcept;
  PersonDetailTable& operator=(PersonDetailTable&&) noexcept;
  ~PersonDetailTable();

  //! Reads the whole tree, its parts side by side when `side` is given,
  //! and runs the caller's `beside` parts with them; the first failure of
  //! its own parts is returned.
  [[nodiscard]] static std::expected<PersonDetailTable, StoreError> load(TreeDocument& doc, SideReads* side = nullptr,
                                                                         std::span<const SideReads::Part> beside = {});

  //! The number of persons.
  [[nodiscard]] std::size_t size() const;
  //! The id of the person at `index`.
  [[nodiscard]] std::int64_t id(std::size_t index) const;
  //! The names of the person at `index`, the preferred first.
  [[nodiscard]] const std::vector<core::PersonName>& names(std::size_t index) const;

  //! The record of the person at `index`, exactly as load_person_detail
  //! with siblings gives it, with the automatic reference number set here.
  [[nodiscard]] PersonDetail detail(std::size_t index) const;
  //! The same record written over `into`, reusing its storage.
  void fill(std::size_t index, PersonDetail& into) const;

  //! Sets the automatic reference number of the person at `index`.
  void set_auto_reference(std::size_t index, std::optional<std::string> number);
  //! Gives each listed person the one name given for it, and shows that
  //! name as its display name wherever it is listed as a relative.
  void replace_names(const std::unordered_map<std::int64_t, core::PersonName>& names);
  //! Lets `edit` change each fact of every person, in place.
  void edit_facts(const std::function<void(FactView&)>& edit);

 private:
  explicit PersonDetailTable(std::unique_ptr<TreePersonRows> rows);
  std::unique_ptr<TreePersonRows> rows_;

  friend void write_json(json::Writer& writer, const PersonDetailTable& table);
  friend std::size_t json_size_hint(const PersonDetailTable& table);
};

//! Writes the records as an array, each as write_json of PersonDetail
//! would, straight from the rows: no record is put together on the way.
void write_json(json::Writer& writer, const PersonDetailTable& table);
//! About the length of the records' compact text (the lengths of their
//! texts plus a fixed share per part), so it is written into one buffer.
std::size_t json_size_hint(const PersonDetailTable& table);

}  // namespace qvl::store
