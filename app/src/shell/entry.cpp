// Process entry: "--smoke" hands over to the self-check; anything else starts
// the application.
#include "qvl/app/shell/entry.hpp"

#include <algorithm>

#include "qvl/app/smoke/smoke.hpp"

namespace qvl::app {

int run_process(std::span<const std::string> arguments) {
  auto smoke = std::ranges::find(arguments, std::string_view("--smoke"));
  if (smoke != arguments.end()) {
    return run_smoke_test(std::span(std::next(smoke), arguments.end()));
  }
  // The desktop application is not built yet; without windows there is
  // nothing to run.
  return 0;
}

}  // namespace qvl::app
