// An HTTPS server on 127.0.0.1 for the tests of the outside-service
// clients, with a certificate made at run time, and a plain-HTTP one beside
// it for the redirects that must be refused. Handlers are cpp-httplib's;
// the server runs on its own thread until the object goes.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "updates/test_certificate.hpp"

namespace qvl::app::updates::testing {

template <class Server>
class LoopbackServer {
 public:
  template <class... Args>
  explicit LoopbackServer(Args&&... args) : server_(std::forward<Args>(args)...) {}
  ~LoopbackServer() { stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  //! The routes; set them before `start`.
  Server& routes() { return server_; }
  //! Binds a free loopback port and serves on a thread; the socket listens
  //! from the bind on, so a client may connect at once.
  void start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  void stop() {
    stopping_ = true;
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }
  //! Whether the test is ending: a handler that hangs waits for this.
  bool stopping() const { return stopping_; }
  //! Blocks a handler until the test ends (at most 10 seconds).
  void hang() const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stopping_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

 private:
  Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
};

//! The HTTPS server and the folder holding its certificate.
class LoopbackHttps : public LoopbackServer<httplib::SSLServer> {
 public:
  explicit LoopbackHttps(const TestCertificate& certificate)
      : LoopbackServer(certificate.certificate.c_str(), certificate.key.c_str()), certificate_(certificate) {}
  //! "https://127.0.0.1:<port>" followed by `path`.
  std::string url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(port()) + std::string(path);
  }
  //! The file the client trusts.
  std::string trust_file() const { return certificate_.certificate.string(); }

 private:
  TestCertificate certificate_;
};

}  // namespace qvl::app::updates::testing
