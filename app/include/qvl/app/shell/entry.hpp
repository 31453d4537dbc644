// The process entry: chooses between the command-line self-check and the
// desktop application, and runs the application in native windows when a
// display is there, else on the web host.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qvl::app {

//! The application's command line: `quorvel [--browser] [--no-browser]
//! [--port N] [--] [tree.qvl]`, or `quorvel -h`, `--help` or `--version`.
//! After "--" every argument is a file, whatever it begins with.
struct CommandLine {
  std::uint16_t port = 0;          //!< 0: any free port
  bool open_browser = true;        //!< false with --no-browser
  bool native = true;              //!< false with --browser or --no-browser: the web host even with a display
  bool help = false;               //!< -h or --help: the usage is printed, nothing runs
  bool version = false;            //!< --version: the version is printed, nothing runs
  std::vector<std::string> files;  //!< the arguments that are no option, in order
};

//! The usage `--help` prints: the application's line, the self-check's
//! and these two options'.
std::string usage_text();

//! Reads the options after the program's own path. Fails with
//! "--port needs a port number from 1 to 65535" for a missing or bad port,
//! and with "unknown option {}" and the argument for an argument that starts
//! with "-" and is none of the options.
[[nodiscard]] std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string> arguments);

//! The arguments after the first one that is exactly "--smoke" (program
//! path first, arguments before "--smoke" play no part); none when no
//! argument before a "--" is.
std::optional<std::span<const std::string>> smoke_arguments(std::span<const std::string> arguments);

//! Walks the process arguments (program path first). At the first argument
//! that is exactly "--smoke" the arguments after it go to the self-check and
//! its status is returned. Otherwise the application runs until its last
//! window closes or the process is asked to stop (SIGINT, SIGTERM), and 0 is
//! returned after the close steps; a start that fails gives 101 (2 for a
//! bad command line, 1 for a tree another program holds where no running
//! program could take it: the refusal is shown in a dialog of its own and
//! printed). `--help` and `--version` print and return 0 without starting
//! anything.
int run_process(std::span<const std::string> arguments);

}  // namespace qvl::app
