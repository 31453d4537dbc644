// Fatal signals (a segmentation fault, an abort, a bus error, an illegal
// instruction, an arithmetic fault) end the process before a report could
// be sent: nothing but async-signal-safe calls may run in the handler. So
// the handler writes what it can to a new file of its own in the pending
// folder (the signal, the time, the raw return addresses, the program's
// path and the process's memory map) and lets the signal end the process
// as it would have. The next start reads those files, turns each into a
// report and removes it. Nothing is written without crash-report consent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "qvl/app/updates/crash_event.hpp"

namespace qvl::app::updates {

//! A fatal signal written down by the handler of an earlier run.
struct PendingCrash {
  int signal = 0;                  //!< the signal's number
  std::uint64_t time = 0;          //!< Unix seconds, when it came
  std::vector<StackFrame> frames;  //!< outermost first, modules resolved from the memory map
};

//! Installs the handlers, which write into `folder` (created now). A second
//! call replaces the folder.
void install_fatal_signal_reports(const std::filesystem::path& folder);

//! Puts back the handlers that were there before.
void remove_fatal_signal_reports();

//! Tells the handlers that the fatal error on its way was reported already
//! (a std::terminate report ends in an abort), so they write nothing.
void mark_fatal_error_reported();

//! Reads every pending crash in `folder` and removes its file (also one
//! that cannot be read).
std::vector<PendingCrash> take_pending_crashes(const std::filesystem::path& folder);

//! "SIGSEGV", "SIGABRT", "SIGBUS", "SIGILL", "SIGFPE"; "signal N" for others.
std::string signal_name(int signal);

}  // namespace qvl::app::updates
