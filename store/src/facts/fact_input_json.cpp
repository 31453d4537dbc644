// The members of a fact input as the readers bind them, in declaration
// order: the array form needs the first six, the two flags may be cut off.
#include "qvl/store/facts/fact_input_json.hpp"

namespace qvl::json {

using store::FactInput;

const Record<FactInput>& Describe<FactInput>::record() {
  static const Record<FactInput> r{"FactInput",
                                   {
                                       required<&FactInput::owner>("owner"),
                                       required<&FactInput::tag>("tag"),
                                       optional<&FactInput::date_text>("date_text"),
                                       optional<&FactInput::place>("place"),
                                       optional<&FactInput::description>("description"),
                                       optional<&FactInput::status>("status"),
                                       defaulted<&FactInput::preferred>("preferred"),
                                       defaulted<&FactInput::is_private>("private"),
                                   }};
  return r;
}

}  // namespace qvl::json
