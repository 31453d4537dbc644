// The kept-detail rows of a new tree's persons, facts and citations that
// keep nothing, held back while the import writes the tree and inserted
// together at the end in the order of their names. Their names
// ("gedcom-extra:fact:9", "…:10", "…:100") sort as text, not as the ids
// they are made in, so written as the records come each lands inside the
// name index instead of after its last entry; in name order they go in
// page after page. Private to the import's sources.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "qvl/core/record_codes.hpp"

namespace qvl::store {
class TreeDocument;
}

namespace qvl::migrate::detail {

//! The empty kept-detail rows held back for the end of a new tree's write.
//! Only kinds whose rows the pass writes once each (every id a new row,
//! nothing else writing the same name) are held: a later write of the same
//! name would otherwise be overtaken by the held row.
class HeldDefaultDetails {
 public:
  //! Starts holding; until then `holds` is false for every kind.
  void start() { active_ = true; }

  //! Whether the empty kept details of a record of this kind are held.
  [[nodiscard]] bool holds(core::TargetKind kind) const;

  //! Holds the row of the record `id` (positive, a new row's) of a kind
  //! `holds` accepts.
  void add(core::TargetKind kind, std::int64_t id);

  //! Inserts every held row, with the text of empty kept details, in the
  //! order of the names, and stops holding. Fails with the store's text.
  [[nodiscard]] std::expected<void, std::string> write(store::TreeDocument& doc);

 private:
  static constexpr std::array<core::TargetKind, 3> kinds_ = {core::TargetKind::Person, core::TargetKind::Fact,
                                                             core::TargetKind::Citation};
  bool active_ = false;
  std::array<std::vector<std::int64_t>, kinds_.size()> ids_;  //!< of each kind, in the order added
};

}  // namespace qvl::migrate::detail
