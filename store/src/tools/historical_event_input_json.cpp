// The members of a historical-event input as the readers bind them: the
// array form needs only the name and the start year.
#include "qvl/store/tools/historical_event_input_json.hpp"

namespace qvl::json {

using store::tools::HistoricalEventInput;

const Record<HistoricalEventInput>& Describe<HistoricalEventInput>::record() {
  static const Record<HistoricalEventInput> r{"HistoricalEventInput",
                                              {
                                                  required<&HistoricalEventInput::name>("name"),
                                                  required<&HistoricalEventInput::start_year>("start_year"),
                                                  defaulted<&HistoricalEventInput::end_year>("end_year"),
                                                  defaulted<&HistoricalEventInput::place>("place"),
                                                  defaulted<&HistoricalEventInput::description>("description"),
                                                  defaulted<&HistoricalEventInput::hidden>("hidden"),
                                              }};
  return r;
}

}  // namespace qvl::json
