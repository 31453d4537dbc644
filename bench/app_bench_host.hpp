// The program as a page reaches it, for the benchmarks that time the bridge:
// the real web host on a loopback port with its main thread running, the
// session cookie taken from the launch address, and windows opened the way
// a page opens its own.
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "qvl/app/commands/dispatcher.hpp"
#include "qvl/app/host/web_host.hpp"
#include "qvl/app/shell/app_state.hpp"

namespace qvl::bench {

struct BenchHost {
  //! A command of the benchmark's own: answers the call and says true, or
  //! leaves it to the program's command table and says false.
  using OwnCommand = std::function<bool(app::commands::CommandCall&)>;

  explicit BenchHost(OwnCommand own = nullptr) {
    app::host::WebHostHandlers handlers;
    handlers.invoke = [this, own = std::move(own)](app::commands::CommandCall call) {
      if (own && own(call)) return true;
      return app::commands::invoke_handler(std::move(call), *handle);
    };
    handlers.reads_only = &app::commands::command_reads_only;
    handlers.menu = [](std::string_view, std::string_view) {};
    handlers.closed = [](std::string_view) {};
    handlers.next_label = [this] { return state.windows.next_tree_window_label(); };
    app::host::WebHostOptions options;
    options.open_browser = false;
    web = std::make_unique<app::host::WebHost>(options, std::move(handlers));
    handle.emplace(app::commands::AppHandle{state, *web});
    if (!web->start()) std::abort();
    main = std::thread([this] { web->main_thread().run(); });
    httplib::Client c = client();
    const std::string launch = web->launch_address();
    auto launched = c.Get(launch.substr(launch.find("/launch/")).c_str());
    const std::string set_cookie = launched->get_header_value("Set-Cookie");
    cookie = set_cookie.substr(0, set_cookie.find(';'));
  }
  ~BenchHost() {
    web->stop();
    main.join();
  }
  BenchHost(const BenchHost&) = delete;
  BenchHost& operator=(const BenchHost&) = delete;

  //! A kept loopback connection, sending at once as browsers do (without
  //! it the body waits for the header's ACK).
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", web->port());
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    c.set_read_timeout(std::chrono::minutes(30));
    return c;
  }

  //! Opens a window; the headers every later request of it carries.
  httplib::Headers open_window() const {
    httplib::Client c = client();
    auto opened = c.Post("/window", {{"Cookie", cookie}}, "{}", "application/json");
    return {{"Cookie", cookie}, {"Quorvel-Window", nlohmann::json::parse(opened->body)["token"].get<std::string>()}};
  }

  app::AppState state;
  std::unique_ptr<app::host::WebHost> web;
  std::optional<app::commands::AppHandle> handle;
  std::thread main;
  std::string cookie;
};

}  // namespace qvl::bench
