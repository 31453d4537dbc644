// The program itself in browser mode without a browser, on a scratch home,
// its standard output on a pipe, for the tests that need the whole program
// (its start-up, its signals, its descriptor limit) rather than a host
// inside the test.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace qvl::app::host::testing {

//! How the program is started.
struct ProgramStart {
  std::filesystem::path home;              //!< $HOME; app data and settings below it
  std::filesystem::path bin;               //!< put first on $PATH (stand-ins for outside programs)
  std::vector<std::string> environment;    //!< more variables, "NAME=value"
  std::optional<rlim_t> descriptor_limit;  //!< soft and hard limit on open descriptors
};

class RunningProgram {
 public:
  explicit RunningProgram(const ProgramStart& start) {
    std::vector<std::string> env{"HOME=" + start.home.string(), "XDG_DATA_HOME=" + (start.home / "data").string(),
                                 "XDG_CONFIG_HOME=" + (start.home / "config").string(),
                                 "PATH=" + start.bin.string() + ":/usr/bin:/bin"};
    env.insert(env.end(), start.environment.begin(), start.environment.end());
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view text(*entry);
      if (text.starts_with("ASAN_OPTIONS=") || text.starts_with("UBSAN_OPTIONS=")) env.emplace_back(text);
    }
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = QVL_QUORVEL_BIN;
    std::string no_browser = "--no-browser";
    char* argv[] = {program.data(), no_browser.data(), nullptr};

    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    // Between fork and exec the child makes only calls that are safe there.
    pid_ = fork();
    if (pid_ == 0) {
      if (start.descriptor_limit) {
        const rlimit limit{*start.descriptor_limit, *start.descriptor_limit};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
      }
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      execve(program.c_str(), argv, envp.data());
      _exit(127);
    }
    EXPECT_GT(pid_, 0);
    close(fds[1]);
    output_ = fds[0];
  }
  ~RunningProgram() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(output_);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  //! The first line of the output: the launch address.
  std::string launch_address() {
    std::string line;
    char c = 0;
    while (read(output_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  //! The port of the launch address; 0 when it is no address of the host.
  static int port_of(const std::string& address) {
    if (!address.starts_with("http://127.0.0.1:")) return 0;
    return std::stoi(address.substr(17, address.find('/', 17) - 17));
  }
  void terminate() { kill(pid_, SIGTERM); }
  void send(int signal) { kill(pid_, signal); }
  //! Ends the program at once with SIGKILL, as a crash would, and reaps it.
  void kill_now() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    reaped_ = true;
  }
  //! The program's process id.
  pid_t pid() const { return pid_; }
  //! The exit status once the program ended within `limit`; none if it did not.
  std::optional<int> exit_status(std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = 0;
  int output_ = -1;
  bool reaped_ = false;
};

}  // namespace qvl::app::host::testing
