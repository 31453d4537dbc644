// Starting other programs: always with posix_spawnp and an argument vector,
// never through a shell, so no text of the program's becomes a command.
#pragma once

#include <expected>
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

}  // namespace qvl::app::host
