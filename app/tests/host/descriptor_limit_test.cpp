// The program under the descriptor limit desktops commonly give (1,024,
// here as its hard limit too, so nothing can be raised): connections that
// never finish their request heads, more than the limit, keep no call of
// the page out.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "backup/backup_test_support.hpp"
#include "host/running_program.hpp"
#include "host/session_cookie.hpp"
#include "qvl/app/host/descriptor_limit.hpp"

namespace qvl::app::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A connection to the program that has sent the start of a request head
// and will send no more; -1 when it could not be made.
int half_open_connection(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const std::string begun = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      send(fd, begun.data(), begun.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(begun.size())) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST(DescriptorLimit, HalfOpenConnectionsBeyondTheLimitKeepNoCallOut) {
  backup::testing::TempDir dir;
  fs::create_directories(dir / "home");
  fs::create_directories(dir / "bin");
  testing::RunningProgram program({dir / "home", dir / "bin", {}, 1024});
  const std::string address = program.launch_address();
  const int port = testing::RunningProgram::port_of(address);
  ASSERT_NE(port, 0) << address;
  httplib::Client client("127.0.0.1", port);
  const std::string cookie = session_cookie(client, address);
  ASSERT_FALSE(cookie.empty());
  const OpenedWindow window = open_page_window(client, cookie);

  // This side holds one descriptor a connection.
  rlimit files{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
  files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 4096));
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);
  constexpr int half_open = 1100;
  std::vector<int> slow;
  for (int i = 0; i < half_open; ++i) {
    const int fd = half_open_connection(port);
    ASSERT_GE(fd, 0) << i;
    slow.push_back(fd);
  }
  // Each call on a connection of its own, as a page's calls may come; the
  // half-open ones would hold a call up for their whole head time (10 s).
  for (int i = 0; i < 10; ++i) {
    httplib::Client fresh("127.0.0.1", port);
    fresh.set_connection_timeout(5s);
    fresh.set_read_timeout(5s);
    auto answered = fresh.Post("/ipc/recent_trees", {{"Cookie", cookie}, {"Quorvel-Window", window.token}}, "{}",
                               "application/json");
    ASSERT_TRUE(answered) << "call " << i << ": " << httplib::to_string(answered.error());
    EXPECT_EQ(answered->status, 200) << answered->body;
  }
  for (const int fd : slow) close(fd);
  program.terminate();
  EXPECT_EQ(program.exit_status(30s), 0);
}

TEST(DescriptorLimit, TheConnectionsLeaveRoomForFilesAndServedCalls) {
  EXPECT_EQ(waiting_connections_within(1024, 144), 624u);
  EXPECT_EQ(waiting_connections_within(300, 144), 16u);
  EXPECT_EQ(waiting_connections_within(524288, 144), 524288u - 144 - 256);
}

}  // namespace
}  // namespace qvl::app::host
