// The front end's update check: the interactive update flow, whose every
// outcome the user sees in a "Software Update" dialog. The command answers
// when the flow has returned (after the user closed its last dialog), at
// once when another flow is running, and never when an update was handed
// to the installer and the program ends.
#pragma once

#include "qvl/app/commands/frame.hpp"

namespace qvl::app::commands {

//! Runs the interactive update flow; a body of an asynchronous command, so
//! it runs on a worker and may wait minutes for the user.
void check_for_updates(const AppHandle& app);

}  // namespace qvl::app::commands
