// Starting other programs through posix_spawnp.
#include "qvl/app/host/spawn.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace qvl::app::host {

namespace {

// The argument vector posix_spawnp wants: pointers into the texts, then null.
std::vector<char*> argv_of(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

std::string start_failure(const std::vector<std::string>& arguments, int error) {
  return "Could not start " + (arguments.empty() ? std::string() : arguments.front()) + ": " + std::strerror(error);
}

// Spawns with standard input from /dev/null, standard error to /dev/null,
// and standard output to `out_fd` (or /dev/null when negative).
std::expected<pid_t, std::string> spawn(const std::vector<std::string>& arguments, int out_fd) {
  if (arguments.empty()) return std::unexpected(start_failure(arguments, EINVAL));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (out_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // A child starts with no signal blocked whatever the starting thread had
  // blocked: a blocked SIGTERM would outlive the exec, and the child could
  // not be asked to end.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  auto argv = argv_of(arguments);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::unexpected(start_failure(arguments, rc));
  return pid;
}

int wait_status(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return status;
}

// Waits until the child has ended, leaving it to be reaped.
void wait_for_end(pid_t pid) {
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
}

// Runs the program with its output on a pipe, reads it to the end; hands
// the child to `started` once it runs and to `ended` before it is reaped.
template <class Started, class Ended>
std::expected<ProgramResult, std::string> run_collecting(const std::vector<std::string>& arguments, Started started,
                                                         Ended ended) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return std::unexpected(start_failure(arguments, errno));
  auto pid = spawn(arguments, pipe_fds[1]);
  close(pipe_fds[1]);
  if (!pid) {
    close(pipe_fds[0]);
    return std::unexpected(pid.error());
  }
  started(*pid);
  ProgramResult result;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
    if (got > 0) {
      result.output.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipe_fds[0]);
  wait_for_end(*pid);
  ended(*pid);
  result.status = wait_status(*pid);
  return result;
}

}  // namespace

std::expected<void, std::string> start_program(const std::vector<std::string>& arguments) {
  auto pid = spawn(arguments, -1);
  if (!pid) return std::unexpected(pid.error());
  // Reaped on the side so no finished child lingers as a zombie.
  std::thread([child = *pid] { wait_status(child); }).detach();
  return {};
}

std::expected<ProgramResult, std::string> run_program(const std::vector<std::string>& arguments) {
  return run_collecting(
      arguments, [](pid_t) {}, [](pid_t) {});
}

std::expected<ProgramResult, std::string> ProgramGroup::run(const std::vector<std::string>& arguments) {
  // Held from the spawn to the registration, so a stop either comes first
  // and nothing starts, or finds the child registered.
  std::unique_lock lock(mutex_);
  if (stopped_) return ProgramResult{128 + SIGTERM, {}};
  return run_collecting(
      arguments,
      [&](pid_t pid) {
        running_.insert(pid);
        lock.unlock();
      },
      [this](pid_t pid) {
        const std::lock_guard ended(mutex_);
        running_.erase(pid);
      });
}

void ProgramGroup::stop_all() {
  const std::lock_guard lock(mutex_);
  stopped_ = true;
  for (const pid_t pid : running_) kill(pid, SIGTERM);
}

bool ProgramGroup::stopped() const {
  const std::lock_guard lock(mutex_);
  return stopped_;
}

}  // namespace qvl::app::host
