// The reading description of a record reference, for every command that
// takes one: an object with `kind` and `id` (both required, `kind` missing
// reported first, other members ignored) or a two-element array of kind and
// id. Kept apart from link_target.hpp so that users of the plain record do
// not pull in the JSON layer.
#pragma once

#include "qvl/core/record_codes_json.hpp"
#include "qvl/json/record.hpp"
#include "qvl/store/attachments/link_target.hpp"

namespace qvl::json {

template <>
struct Describe<store::LinkTarget> {
  static const Record<store::LinkTarget>& record();
};

}  // namespace qvl::json
