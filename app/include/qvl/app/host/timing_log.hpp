// The moments of a window's start, for finding where a user's wait goes:
// with QUORVEL_TIMING_LOG set, each moment is a line on standard error,
// "quorvel-timing <ms> <what>", the milliseconds those of the system's
// monotonic clock (CLOCK_MONOTONIC), so a program that started this one can
// set them beside its own. Without it nothing is written.
#pragma once

#include <string_view>

namespace qvl::app::host {

//! Whether the moments are written.
[[nodiscard]] bool timing_logged();

//! Writes the moment `what` happens now, when the moments are written.
void note_timing(std::string_view what);

}  // namespace qvl::app::host
