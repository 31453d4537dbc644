// The wire names of the date calculator's direction, in declaration order.
#include "qvl/core/age_direction_json.hpp"

namespace qvl::json {

using core::AgeDirection;

const Enumeration<AgeDirection>& Describe<AgeDirection>::enumeration() {
  static const Enumeration<AgeDirection> e{{"birth", AgeDirection::Birth}, {"event", AgeDirection::Event}};
  return e;
}

}  // namespace qvl::json
