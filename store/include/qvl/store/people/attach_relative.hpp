// Attach relative: one undoable edit that gives the selected person a
// spouse, a child or parents, each either an existing person or a new one
// made from a typed name and sex. It creates what is missing (persons, the
// couple, the parent link), reuses what exists (a couple with an empty
// slot, a parent set with one parent, which it completes in place) and
// records it all as the step attach_relative "Add or attach relative".
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! A relative: an existing person by id, else a new person by name and sex.
struct RelativePerson {
  std::optional<std::int64_t> id;  //!< an existing person; name and sex are then ignored
  std::string name;                //!< full name of a new person (last word the surname)
  std::string sex;                 //!< sex letter of a new person
};

//! The request of the add-relative dialogs.
struct AttachRelative {
  std::int64_t person_id = 0;                   //!< the selected person
  std::string role;                             //!< "spouse", "child" or "parents"
  std::optional<std::int64_t> relationship_id;  //!< child: the couple; parents: the set to complete
  std::optional<RelativePerson> first;          //!< spouse, child, or the first parent
  std::optional<RelativePerson> second;         //!< parents only: the second parent
  std::string nature;                           //!< nature of a new parent link (a nature key)
  std::string status;                           //!< spouse only: status of the couple when not empty
};

//! Runs the request as one step and gives the relative's person id. The
//! refusals, in the order they are checked: "The selected person no longer
//! exists. Reopen People.", "Choose a parent relationship type from the
//! list.", "Person #{} no longer exists. Choose another person.", "These
//! parents already have another couple. Review the existing parent sets
//! before completing this one.", "Choose a couple containing the selected
//! parent.", "Choose spouse, child or parents.", "Enter a spouse name or
//! choose an existing person.", "{} and {} already have couple #{}. Edit
//! that relationship instead.", "Enter a child name or choose an existing
//! person."; then the store's couple and parent-set checks. On failure
//! nothing of the request stays, persons it created included.
[[nodiscard]] std::expected<std::int64_t, StoreError> attach_relative_edit(TreeDocument& doc,
                                                                           const AttachRelative& request);

}  // namespace qvl::store
