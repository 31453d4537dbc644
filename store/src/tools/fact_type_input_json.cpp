// The members of a fact-type input as the readers bind them.
#include "qvl/store/tools/fact_type_input_json.hpp"

namespace qvl::json {

using store::tools::FactTypeInput;

const Record<FactTypeInput>& Describe<FactTypeInput>::record() {
  static const Record<FactTypeInput> r{"FactTypeInput",
                                       {
                                           required<&FactTypeInput::name>("name"),
                                           required<&FactTypeInput::fact_class>("class"),
                                           defaulted<&FactTypeInput::sentence_format>("sentence_format"),
                                       }};
  return r;
}

}  // namespace qvl::json
