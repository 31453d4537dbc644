// The reading description of a fact type as the fact-type editor sends it.
#pragma once

#include "qvl/json/record.hpp"
#include "qvl/store/tools/fact_type_tools.hpp"

namespace qvl::json {

//! "struct FactTypeInput": `name` and `class` required, `sentence_format`
//! none when left out or null.
template <>
struct Describe<store::tools::FactTypeInput> {
  static const Record<store::tools::FactTypeInput>& record();
};

}  // namespace qvl::json
