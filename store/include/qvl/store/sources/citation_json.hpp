// The reading description of a citation's input, for the readers of
// command arguments. Kept apart from citation.hpp so that users of the
// plain records do not pull in the JSON layer.
#pragma once

#include "qvl/json/record.hpp"
#include "qvl/store/sources/citation.hpp"

namespace qvl::json {

//! `master_source_id` required, the five others optional (the array form
//! has exactly six elements); `target` is a nested record reference.
template <>
struct Describe<store::CitationInput> {
  static const Record<store::CitationInput>& record();
};

}  // namespace qvl::json
