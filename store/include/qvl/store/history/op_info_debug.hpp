// The debug text of what undo and redo report, for diagnostics such as the
// self-check's line when an undo finds nothing to undo.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "qvl/store/db/store_error.hpp"
#include "qvl/store/history/history.hpp"

namespace qvl::store {

//! `OpInfo { kind: "add_person", label: "Add person", affected: [7, 8] }`:
//! texts quoted with '"', '\' and control characters escaped.
std::string debug_text(const OpInfo& info);

//! The whole outcome of an undo or redo: `Ok(Some(OpInfo { … }))`,
//! `Ok(None)` when there was no step, `Err("…")` with the error's text.
std::string debug_text(const std::expected<std::optional<OpInfo>, StoreError>& outcome);

}  // namespace qvl::store
