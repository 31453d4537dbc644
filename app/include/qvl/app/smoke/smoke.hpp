// The command-line self-check: `quorvel --smoke <mode>` drives the store,
// history, GEDCOM and migration layers on scratch data and reports one-line
// JSON results, without building the desktop application.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace qvl::app {

//! The self-check's usage line, with its line end.
inline constexpr std::string_view smoke_usage_text =
    "usage: quorvel --smoke self-test | quorvel --smoke first-person | "
    "quorvel --smoke gedcom-exchange | quorvel --smoke <tree.db> <file.ged>\n";

//! Runs the self-check with the arguments that followed "--smoke" and returns
//! the process exit status: 0 all checks held, 1 a step failed, 2 usage error,
//! 101 a required step failed.
int run_smoke_test(std::span<const std::string> arguments);

}  // namespace qvl::app
