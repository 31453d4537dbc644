// The savepoint frame of the genealogy edits: a body runs inside
// "SAVEPOINT genealogy_edit" and is released when it succeeds, rolled back
// and released when it fails. Frames nest; each acts on the innermost open
// savepoint of that name.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "qvl/store/db/store_error.hpp"
#include "qvl/store/db/transaction.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

//! Runs `body` (TreeDocument& -> std::expected<T, StoreError>) inside the
//! savepoint genealogy_edit. A failing SAVEPOINT is returned before the body
//! runs; a failing body is rolled back (an error of the rollback is dropped)
//! and its error returned; a failing RELEASE is rolled back the same way
//! and its error is the result.
template <class Body>
auto with_genealogy_edit(TreeDocument& doc, Body&& body) -> std::invoke_result_t<Body&, TreeDocument&> {
  auto frame = Transaction::savepoint(doc, "genealogy_edit");
  if (!frame) return std::unexpected(std::move(frame).error());
  auto result = body(doc);
  if (!result) return result;
  // A frame left open would keep every later edit in a transaction that
  // closing the tree throws away; commit() rolls a failed RELEASE back.
  if (auto released = frame->commit(); !released) return std::unexpected(std::move(released).error());
  return result;
}

//! Inside one genealogy_edit frame: finds or creates the couple of the two
//! parents and links the child to it with the nature on both sides; gives
//! the couple's id. Records no history step.
[[nodiscard]] std::expected<std::int64_t, StoreError> link_parents_in_frame(TreeDocument& doc, std::int64_t child_id,
                                                                            std::optional<std::int64_t> first_parent,
                                                                            std::optional<std::int64_t> second_parent,
                                                                            std::string_view nature);

}  // namespace qvl::store
