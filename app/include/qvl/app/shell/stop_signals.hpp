// SIGINT, SIGTERM and SIGHUP as a request to stop the program rather than an end of
// the process: the close steps still run, whenever the signal comes.
#pragma once

#include <chrono>

namespace qvl::app {

//! From now on SIGINT, SIGTERM and SIGHUP (unless SIGHUP was ignored when
//! the program started, as under nohup), on whichever thread the kernel hands them
//! to, are kept as a stop request. Called first thing in `main`: the
//! libraries the program links start threads of their own before `main`
//! runs, so a signal mask set there would not reach all of them. No signal
//! is blocked, so every program started from here on begins with a clean
//! mask.
void take_stop_signals();

//! Waits at most `limit` for a stop request; true when one has come since
//! `take_stop_signals` (a request that came before this call counts).
[[nodiscard]] bool wait_for_stop_request(std::chrono::milliseconds limit);

}  // namespace qvl::app
