// The self-check's mode dispatch: the first argument names the mode, the
// scratch modes get a freshly named folder of their own, and anything else
// is a tree path followed by a GEDCOM path.
#include "qvl/app/smoke/smoke.hpp"

#include <cstdio>

#include "qvl/app/updates/build_variant.hpp"
#include "smoke/smoke_modes.hpp"

namespace qvl::app {

namespace {

// Runs a scratch mode in a new folder named with `prefix`; a folder that
// cannot be named stops the run.
template <typename Mode>
int in_scratch_folder(std::string_view prefix, Mode mode) {
  auto folder = smoke_temp_dir(prefix);
  if (!folder) {
    smoke_fail("scratch folder: " + folder.error() + "\n");
    return smoke_stopped;
  }
  return mode(*folder);
}

}  // namespace

int run_smoke_test(std::span<const std::string> arguments) {
  if (arguments.empty()) return smoke_fail(std::string(smoke_usage_text), 2);
  const std::string& mode = arguments[0];
  if (mode == "identity") {
    if (!print_result_line(describe_build_variant())) return smoke_stopped;
    return 0;
  }
  if (mode == "self-test")
    return in_scratch_folder("quorvel-smoke", [](const auto& folder) { return smoke_self_test(folder); });
  if (mode == "first-person")
    return in_scratch_folder("quorvel-smoke", [](const auto& folder) { return smoke_first_person(folder); });
  if (mode == "gedcom-exchange")
    return in_scratch_folder("quorvel-smoke-exchange",
                             [](const auto& folder) { return smoke_gedcom_exchange(folder); });
  return smoke_tree_and_gedcom(mode, arguments.size() > 1 ? std::optional<std::string>(arguments[1]) : std::nullopt);
}

}  // namespace qvl::app
