// The self-check's mode dispatch. Each mode lives beside it as the layers it
// drives become available.
#include "qvl/app/smoke.hpp"

#include <cstdio>

#include "qvl/app/build_variant.hpp"

namespace qvl::app {

namespace {

constexpr const char* usage_text =
    "usage: quorvel --smoke self-test | quorvel --smoke first-person | "
    "quorvel --smoke gedcom-exchange | quorvel --smoke <tree.db> <file.ged>\n";

}  // namespace

int run_smoke_test(std::span<const std::string> arguments) {
  if (arguments.empty()) {
    std::fputs(usage_text, stderr);
    return 2;
  }
  if (arguments[0] == "identity") {
    std::fputs(describe_build_variant().c_str(), stdout);
    std::fputs("\n", stdout);
    return 0;
  }
  // The other modes arrive with the store, history and GEDCOM layers.
  std::fputs(usage_text, stderr);
  return 2;
}

}  // namespace qvl::app
