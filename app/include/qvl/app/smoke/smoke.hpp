// The command-line self-check: `quorvel --smoke <mode>` drives the store,
// history, GEDCOM and migration layers on scratch data and reports one-line
// JSON results, without building the desktop application.
#pragma once

#include <span>
#include <string>

namespace qvl::app {

//! Runs the self-check with the arguments that followed "--smoke" and returns
//! the process exit status: 0 all checks held, 1 a step failed, 2 usage error,
//! 101 a required step failed.
int run_smoke_test(std::span<const std::string> arguments);

}  // namespace qvl::app
