// The process entry: chooses between the command-line self-check and the
// desktop application.
#pragma once

#include <span>
#include <string>

namespace qvl::app {

//! Walks the process arguments (program path first). At the first argument
//! that is exactly "--smoke" the arguments after it go to the self-check and
//! its status is returned; otherwise the application runs and 0 is returned.
int run_process(std::span<const std::string> arguments);

}  // namespace qvl::app
