// Quorvel's entry point: collects the arguments and hands them to the
// process entry.
#include <string>
#include <vector>

#include "qvl/app/shell/entry.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  return qvl::app::run_process(arguments);
}
