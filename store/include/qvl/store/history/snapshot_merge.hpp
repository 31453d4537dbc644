// Joining the snapshots of several records into the one before or after
// state of an edit that touches them all (a merge of two persons).
#pragma once

#include <span>

#include "qvl/store/db/row_snapshot.hpp"

namespace qvl::store {

//! One snapshot holding, per table, the rows of every given snapshot in
//! list order; a row found in two snapshots appears twice. Never fails.
RowSnapshot merge_snapshots(std::span<const RowSnapshot> snapshots);

}  // namespace qvl::store
