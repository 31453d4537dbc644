// The reading descriptions of a media repair proposal as the repair dialog
// sends it back: `id` and `expected_path` are required, the proposed file
// may be null or absent, and the candidates, status and choice may be left
// out. Kept apart from media_repair.hpp so that users of the plain records
// do not pull in the JSON reader.
#pragma once

#include "qvl/json/record.hpp"
#include "qvl/store/media/media_repair.hpp"

namespace qvl::json {

template <>
struct Describe<store::RepairStatus> {
  static const Enumeration<store::RepairStatus>& enumeration();
};
template <>
struct Describe<store::RepairProposal> {
  static const Record<store::RepairProposal>& record();
};

}  // namespace qvl::json
