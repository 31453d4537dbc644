// The reading description of the person form that `save_person` receives,
// for the readers of command arguments. Kept apart from person.hpp so that
// users of the plain record do not pull in the JSON layer.
#pragma once

#include "qvl/core/person_name_json.hpp"
#include "qvl/core/record_codes_json.hpp"
#include "qvl/json/record.hpp"
#include "qvl/store/people/person.hpp"

namespace qvl::json {

template <>
struct Describe<store::PersonInput> {
  static const Record<store::PersonInput>& record();
};

}  // namespace qvl::json
