// Closing the program while a dialog waits for an answer: the program itself
// runs, its file dialog is a stand-in for zenity that never answers, and
// SIGTERM must still end it at once, the waiting call answered as if the
// user had cancelled.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "backup/backup_test_support.hpp"
#include "host/running_program.hpp"
#include "host/session_cookie.hpp"

namespace qvl::app::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::RunningProgram;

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

  RunningProgram program({dir / "home", bin, {"QVL_FAKE_DIALOG_PID=" + (dir / "home" / "dialog.pid").string()}, {}});
  const std::string address = program.launch_address();
  const int port = RunningProgram::port_of(address);
  ASSERT_NE(port, 0) << address;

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
