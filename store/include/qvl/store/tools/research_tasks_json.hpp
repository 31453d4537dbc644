// The reading description of a task listing's filter: every member may be
// absent or null and an array may stop after any member, so an empty
// object or array sets no condition. Kept apart from research_tasks.hpp so
// that users of the plain records do not pull in the JSON layer.
#pragma once

#include "qvl/json/record.hpp"
#include "qvl/store/attachments/link_target_json.hpp"
#include "qvl/store/tools/research_tasks.hpp"

namespace qvl::json {

template <>
struct Describe<store::tools::TaskFilter> {
  static const Record<store::tools::TaskFilter>& record();
};

}  // namespace qvl::json
