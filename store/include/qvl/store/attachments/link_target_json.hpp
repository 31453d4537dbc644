// The reading description of a record reference, for the command arguments
// and input records that point at a record ({"kind", "id"} or ["kind", id]).
// Kept apart from link_target.hpp so that users of the plain reference do
// not pull in the JSON layer.
#pragma once

#include "qvl/core/record_codes_json.hpp"
#include "qvl/json/record.hpp"
#include "qvl/store/attachments/link_target.hpp"

namespace qvl::json {

//! "struct LinkTarget": `kind` then `id`, both required.
template <>
struct Describe<store::LinkTarget> {
  static const Record<store::LinkTarget>& record();
};

}  // namespace qvl::json
