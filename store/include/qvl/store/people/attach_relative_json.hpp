// The reading descriptions of the Add or Attach Relative request and of the
// relatives inside it, for the readers of command arguments. Kept apart from
// attach_relative.hpp so that users of the plain records do not pull in the
// JSON layer.
#pragma once

#include "qvl/json/record.hpp"
#include "qvl/store/people/attach_relative.hpp"

namespace qvl::json {

template <>
struct Describe<store::RelativePerson> {
  static const Record<store::RelativePerson>& record();
};
template <>
struct Describe<store::AttachRelative> {
  static const Record<store::AttachRelative>& record();
};

}  // namespace qvl::json
