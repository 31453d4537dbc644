// The relationship tool's single entry point: how person B is related to
// person A, preferring the person itself, then blood, then a direct
// marriage, then the closest relationship by marriage.
#pragma once

#include <cstdint>
#include <vector>

#include "qvl/core/kinship_graph.hpp"

namespace qvl::core {

//! The relationships of B to A: one "self" result when they are the same
//! person; else every blood relationship; else one "spouse" result when B is
//! A's partner; else the single closest "in-law" relationship through a
//! partner of A or of B (A's partners first among equally close ones); else
//! an empty list. Never fails and leaves the graph unchanged.
std::vector<KinshipResult> find_relationships(const KinshipGraph& graph, std::int64_t a, std::int64_t b);

}  // namespace qvl::core
