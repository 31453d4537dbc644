// The self-check's mode dispatch. Each mode lives beside it as the layers it
// drives become available.
#include "qvl/app/smoke.hpp"

#include <cstdio>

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
  // The modes themselves arrive with the store, history and GEDCOM layers.
  std::fputs(usage_text, stderr);
  return 2;
}

}  // namespace qvl::app
