/*
 * Writes monotonic-clock timestamps with a label to standard error, but only when
 * QUORVEL_TIMING_LOG is non-empty, which is read once at first use and then kept.
 */
#include "qvl/app/host/timing_log.hpp"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qvl::app::host {

bool timing_logged() {
  static const bool logged = [] {
    const char* value = std::getenv("QUORVEL_TIMING_LOG");
    return value != nullptr && *value != '\0';
  }();
  return logged;
}

void note_timing(std::string_view what) {
  if (!timing_logged()) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Both parts are brought to milliseconds: 2 s and 500000 ns give 2000.5.
  const double ms = static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
  // One write per line, so lines from several threads never interleave.
  const std::string line = "quorvel-timing " + std::to_string(ms) + " " + std::string(what) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace qvl::app::host
