// The stop request: the signal handler writes one byte to a pipe (all a
// handler may safely do), and the program's watcher reads it.
#include "qvl/app/shell/stop_signals.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace qvl::app {

namespace {

int stop_pipe[2] = {-1, -1};

extern "C" void on_stop_signal(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a request.
  (void)!write(stop_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

void take_stop_signals() {
  if (stop_pipe[0] >= 0) return;
  if (pipe2(stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = &on_stop_signal;
  sigemptyset(&action.sa_mask);
  // The threads the signal lands on carry on with what they were doing.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A closed terminal or a dropped ssh session ends the program as SIGTERM
  // does, with its close steps; one started under nohup keeps ignoring it.
  struct sigaction hang_up {};
  if (sigaction(SIGHUP, nullptr, &hang_up) == 0 && hang_up.sa_handler != SIG_IGN) sigaction(SIGHUP, &action, nullptr);
}

bool wait_for_stop_request(std::chrono::milliseconds limit) {
  if (stop_pipe[0] < 0) return false;
  pollfd readable{stop_pipe[0], POLLIN, 0};
  if (poll(&readable, 1, static_cast<int>(limit.count())) <= 0) return false;
  char byte = 0;
  return read(stop_pipe[0], &byte, 1) == 1;
}

}  // namespace qvl::app
