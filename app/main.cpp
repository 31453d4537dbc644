// Quorvel's entry point: collects the arguments and hands them to the
// process entry. The stop signals are taken before anything else runs.
#include <string>
#include <vector>

#include "qvl/app/shell/entry.hpp"
#include "qvl/app/shell/stop_signals.hpp"

namespace {

// Run by the loader before the constructors of the libraries the program
// links, some of which start threads, and long before main: loading them
// takes a while, and a stop signal that came meanwhile would end the
// process without its close steps.
void take_stop_signals_at_load(int, char**, char**) { qvl::app::take_stop_signals(); }

}  // namespace

[[gnu::section(".preinit_array"), gnu::used]] void (*const quorvel_preinit)(int, char**,
                                                                            char**) = &take_stop_signals_at_load;

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  return qvl::app::run_process(arguments);
}
