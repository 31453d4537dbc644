// The reading description of a fact as the fact editor sends it (the
// `input` of adding, editing and saving a death fact). The reader checks
// shape and types only; the fact commands check the date and place texts.
#pragma once

#include "qvl/json/record.hpp"
#include "qvl/store/attachments/link_target_json.hpp"
#include "qvl/store/facts/fact.hpp"

namespace qvl::json {

//! "struct FactInput": `owner` and `tag` required, the four texts optional,
//! `preferred` and `private` false when left out.
template <>
struct Describe<store::FactInput> {
  static const Record<store::FactInput>& record();
};

}  // namespace qvl::json
