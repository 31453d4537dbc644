// Starting other programs: always with posix_spawnp and an argument vector,
// never through a shell, so no text of the program's becomes a command.
#pragma once

#include <sys/types.h>

#include <expected>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace qvl::app::host {

//! What a finished program gave.
struct ProgramResult {
  int status = 0;      //!< its exit status; 128 + the signal when a signal ended it
  std::string output;  //!< everything it wrote to standard output
};

//! Starts the program (found on PATH) with these arguments (the program's
//! name first) and does not wait for it; its output goes nowhere. Fails
//! with "Could not start {program}: {system text}".
[[nodiscard]] std::expected<void, std::string> start_program(const std::vector<std::string>& arguments);

//! Runs the program to its end and collects its standard output; its
//! standard error goes nowhere. Fails as `start_program`.
[[nodiscard]] std::expected<ProgramResult, std::string> run_program(const std::vector<std::string>& arguments);

//! Programs run to their end, as `run_program` runs them, that another
//! thread may end early: a dialog waiting for a person who has gone.
//!
//! Thread safety: every member may be called from any thread. A child is
//! known to the group from its start until it is reaped, so `stop_all`
//! never signals a process number the system has handed on.
class ProgramGroup {
 public:
  //! As `run_program`; once the group is stopped, nothing is started and
  //! the result is that of a program ended by SIGTERM.
  [[nodiscard]] std::expected<ProgramResult, std::string> run(const std::vector<std::string>& arguments);
  //! Sends SIGTERM to every program of the group that runs, and stops the
  //! group for good.
  void stop_all();
  //! Whether `stop_all` was called.
  bool stopped() const;

 private:
  mutable std::mutex mutex_;  //!< guards the members below
  std::set<pid_t> running_;   //!< started and not yet reaped
  bool stopped_ = false;      //!< no program starts any more
};

}  // namespace qvl::app::host
