// The reading description of a master source's input, for the readers of
// command arguments. Kept apart from master_source.hpp so that users of the
// plain records do not pull in the JSON layer.
#pragma once

#include "qvl/json/record.hpp"
#include "qvl/store/sources/master_source.hpp"

namespace qvl::json {

//! `title` required, the seven others optional (the array form has exactly
//! eight elements).
template <>
struct Describe<store::MasterSourceInput> {
  static const Record<store::MasterSourceInput>& record();
};

}  // namespace qvl::json
