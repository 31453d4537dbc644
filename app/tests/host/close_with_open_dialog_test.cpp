// Closing the program while a dialog waits for an answer: the program itself
// runs, its file dialog is a stand-in for zenity that never answers, and
// SIGTERM must still end it at once, the waiting call answered as if the
// user had cancelled.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "backup/backup_test_support.hpp"
#include "host/session_cookie.hpp"

extern char** environ;

namespace qvl::app::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program on a scratch home, its standard output on a pipe.
class RunningProgram {
 public:
  RunningProgram(const fs::path& home, const fs::path& bin) {
    std::vector<std::string> env{"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
                                 "XDG_CONFIG_HOME=" + (home / "config").string(),
                                 "PATH=" + bin.string() + ":/usr/bin:/bin",
                                 "QVL_FAKE_DIALOG_PID=" + (home / "dialog.pid").string()};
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
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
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

  // The first line of the output: the launch address.
  std::string launch_address() {
    std::string line;
    char c = 0;
    while (read(output_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  void terminate() { kill(pid_, SIGTERM); }
  // The exit status once the program ended within `limit`; none if it did not.
  std::optional<int> exit_status(std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = 0;
  int output_ = -1;
  bool reaped_ = false;
};

TEST(CloseWithOpenDialog, TheCloseCancelsTheDialogEndsItsCallAndStops) {
  backup::testing::TempDir dir;
  const fs::path bin = dir / "bin";
  fs::create_directories(bin);
  fs::create_directories(dir / "home");
  {
    // A dialog that shows and is never answered.
    std::ofstream zenity(bin / "zenity");
    zenity << "#!/bin/sh\necho $$ > \"$QVL_FAKE_DIALOG_PID\"\nexec sleep 300\n";
  }
  fs::permissions(bin / "zenity", fs::perms::owner_all);

  RunningProgram program(dir / "home", bin);
  const std::string address = program.launch_address();
  ASSERT_TRUE(address.starts_with("http://127.0.0.1:")) << address;
  const auto port_end = address.find('/', 17);
  const int port = std::stoi(address.substr(17, port_end - 17));

  httplib::Client client("127.0.0.1", port);
  const std::string cookie = session_cookie(client, address);
  ASSERT_FALSE(cookie.empty());
  auto window = client.Post("/window", {{"Cookie", cookie}}, "{}", "application/json");
  ASSERT_TRUE(window && window->status == 200);
  const std::string token = nlohmann::json::parse(window->body)["token"];

  auto answer = std::async(std::launch::async, [&] {
    httplib::Client own("127.0.0.1", port);
    own.set_read_timeout(60s);
    auto result =
        own.Post("/ipc/choose_folder", {{"Cookie", cookie}, {"Quorvel-Window", token}}, "{}", "application/json");
    return result ? std::to_string(result->status) + " " + result->body : std::string("no answer");
  });
  const fs::path dialog_pid = dir / "home" / "dialog.pid";
  for (int i = 0; i < 600 && !fs::exists(dialog_pid); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(fs::exists(dialog_pid)) << "the dialog never showed";

  program.terminate();
  ASSERT_EQ(answer.wait_for(30s), std::future_status::ready) << "the waiting call was not answered";
  // The command answers as if the user had cancelled; whether that answer
  // still reaches a page that is closing with the program is not what this
  // pins: the call ends instead of holding the close up.
  const std::string ended = answer.get();
  EXPECT_TRUE(ended == "200 null" || ended == "no answer") << ended;
  EXPECT_EQ(program.exit_status(30s), 0);
  pid_t shown = 0;
  std::ifstream(dialog_pid) >> shown;
  ASSERT_GT(shown, 0);
  EXPECT_NE(kill(shown, 0), 0) << "the dialog outlived the program";
}

}  // namespace
}  // namespace qvl::app::host
