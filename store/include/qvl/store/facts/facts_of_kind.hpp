// The facts of every record of one kind at once, for the reads that show
// the whole tree: one statement instead of one per record.
#pragma once

#include <cstdint>
#include <expected>
#include <unordered_map>
#include <vector>

#include "qvl/core/record_codes.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/facts/fact.hpp"

namespace qvl::store {

class TreeDocument;

//! The facts of every record of `kind` by owner id, each list exactly as
//! facts_of_target gives it for that owner; owners without facts are
//! absent. The first failing row or step is the result.
[[nodiscard]] std::expected<std::unordered_map<std::int64_t, std::vector<FactView>>, StoreError> facts_of_kind(
    TreeDocument& doc, core::TargetKind kind);

}  // namespace qvl::store
