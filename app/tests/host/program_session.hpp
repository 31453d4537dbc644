// A page's session with the program itself (RunningProgram): the cookie,
// one window, and its calls through the bridge, for the tests that drive
// the whole program as a page does.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

#include "host/running_program.hpp"
#include "host/session_cookie.hpp"

namespace qvl::app::host::testing {

//! One answer of the bridge: the status (0 when none came) and the body.
struct BridgeAnswer {
  int status = 0;
  std::string body;
};

class ProgramSession {
 public:
  //! Reads the program's launch address and opens a window with it.
  explicit ProgramSession(RunningProgram& program) {
    const std::string address = program.launch_address();
    port_ = RunningProgram::port_of(address);
    EXPECT_NE(port_, 0) << address;
    if (port_ == 0) return;
    httplib::Client client("127.0.0.1", port_);
    cookie_ = session_cookie(client, address);
    token_ = open_page_window(client, cookie_).token;
  }

  //! Another window of the same page session.
  ProgramSession another_window() const {
    ProgramSession other;
    other.port_ = port_;
    other.cookie_ = cookie_;
    httplib::Client client("127.0.0.1", port_);
    other.token_ = open_page_window(client, cookie_).token;
    return other;
  }

  //! Closes the window as a page that goes away does (its beacon).
  int close_window() const {
    httplib::Client client("127.0.0.1", port_);
    auto answer = client.Post("/window/close", {{"Cookie", cookie_}, {"Quorvel-Window", token_}}, "", "text/plain");
    return answer ? answer->status : 0;
  }

  //! Calls `command` with `args`, waiting for its answer as long as it runs.
  BridgeAnswer call(const std::string& command, const nlohmann::json& args = nlohmann::json::object()) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(std::chrono::minutes(5));
    auto answer = client.Post("/ipc/" + command, {{"Cookie", cookie_}, {"Quorvel-Window", token_}}, args.dump(),
                              "application/json");
    if (!answer) return {};
    return {answer->status, answer->body};
  }

 private:
  ProgramSession() = default;

  int port_ = 0;
  std::string cookie_;
  std::string token_;
};

}  // namespace qvl::app::host::testing
