// The web host: the platform layer as a loopback HTTP server that the
// system browser shows. It serves the embedded front end and the command
// bridge on 127.0.0.1 only, to the one browser session that opened the
// launch address, and turns page sessions into the program's windows.
//
// The bridge: GET /launch/<secret> gives the session cookie; POST /window
// gives a page its window (label and token); POST /ipc/<command> runs a
// command for the window of the Quorvel-Window token; GET /events streams
// the window's events; POST /window/close says the page is going away;
// POST /menu hands an in-page menu item to the program. Every request is
// checked first: its Host must be this server, a present Origin must be
// ours, and all but the launch address need the cookie.
//
// Commands, menu items and window closings are handed to the main thread
// (see main_thread.hpp), one after the other; the HTTP worker that brought
// a command waits for its answer, which may come from any thread. A command
// that only reads the window's tree runs on the HTTP worker itself, beside
// the main thread, in its window's order (see window_call_order.hpp).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "qvl/app/commands/command_call.hpp"
#include "qvl/app/host/dialogs.hpp"
#include "qvl/app/host/host.hpp"
#include "qvl/app/host/main_thread.hpp"
#include "qvl/app/host/window_call_order.hpp"
#include "qvl/app/host/web_windows.hpp"

namespace qvl::app::host {

class LoopbackServer;
class RequestBudget;

//! The largest request the bridge accepts (a byte argument: a media file,
//! an archive to restore).
inline constexpr std::uint64_t max_request_bytes = 300ull * 1024 * 1024;

//! The request bytes the host holds in memory at once, over all calls: two
//! of the largest; a call whose body does not fit yet waits for its turn.
inline constexpr std::uint64_t max_request_bytes_held = 2 * max_request_bytes;

//! The longest request head (request line and headers) a connection may
//! send; a longer one is answered 431 and the connection closed.
inline constexpr std::size_t max_head_bytes = std::size_t{128} << 10;

//! The file in the app-data folder that remembers the port from run to run.
inline constexpr std::string_view web_host_port_file = "web-host-port";

//! The longest time a request head may take from its first byte.
inline constexpr std::chrono::milliseconds head_time_limit{10'000};

//! The content-security policy of every page: our own origin, and only what
//! the PDF worker, data and blob images, the optional map tiles and the
//! optional online place search need.
std::string content_security_policy();

//! How the host starts.
struct WebHostOptions {
  std::uint16_t port = 0;                                     //!< 0: any free port
  bool open_browser = true;                                   //!< start the system browser on the launch address
  std::chrono::milliseconds close_grace = host::close_grace;  //!< how long a page that went away keeps its window
  std::shared_ptr<DialogService> dialogs;                     //!< none: make_dialog_service()
  //! Where the port is remembered from run to run, so the page's origin
  //! and with it the page's local storage stay the same; empty: nowhere.
  //! Used when `port` is 0: the remembered port is taken again unless
  //! another program holds it.
  std::filesystem::path port_file;
  //! Where the launch page goes (see `write_launch_page`); empty: the
  //! desktop's runtime folder ($XDG_RUNTIME_DIR), else a private folder
  //! made in the temporary folder.
  std::filesystem::path runtime_folder;
  std::uint64_t max_request_bytes = host::max_request_bytes;            //!< the largest request
  std::uint64_t max_request_bytes_held = host::max_request_bytes_held;  //!< call bodies held at once
  std::chrono::milliseconds head_time_limit = host::head_time_limit;    //!< a request head's time from its first byte
};

//! What the host hands to the program. `invoke`, `menu` and `closed` run on
//! the main thread, except `invoke` of a command `reads_only` names, which
//! runs on the thread that brought the call; `next_label` and `reads_only`
//! on any thread.
struct WebHostHandlers {
  std::function<bool(commands::CommandCall)> invoke;                      //!< runs a call; false for an unknown name
  std::function<bool(std::string_view command)> reads_only;               //!< the command only reads; empty: none does
  std::function<void(std::string_view label, std::string_view id)> menu;  //!< an in-page menu item
  std::function<void(std::string_view label)> closed;                     //!< a window was destroyed
  std::function<std::string()> next_label;                                //!< a fresh "tree-N" label
  //! Tree files a later start of the program handed to this run (none: it
  //! was started without one); the native host only.
  std::function<void(std::span<const std::string> paths)> handed_over;
};

class WebHost final : public Host {
 public:
  WebHost(WebHostOptions options, WebHostHandlers handlers);
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  //! Binds 127.0.0.1 on the chosen port and starts serving. Fails with
  //! "Could not listen on 127.0.0.1:{port}" when the port cannot be bound.
  [[nodiscard]] std::expected<void, std::string> start();
  //! Stops serving: ends every event stream, refuses calls still waiting
  //! and joins the server's threads. Safe to call twice.
  void stop();
  //! The port the server listens on (after start).
  std::uint16_t port() const { return port_; }
  //! "http://127.0.0.1:<port>/launch/<secret>". The address gives the
  //! session cookie once; it is never put on a command line, where every
  //! local user could read it.
  std::string launch_address() const;
  //! Writes the launch page: a file only the user can read (0600) in the
  //! runtime folder that forwards the browser to the launch address, as
  //! the browser is started on a file name, not on the address. Removed
  //! once the address is used, and when the host stops.
  [[nodiscard]] std::expected<std::filesystem::path, std::string> write_launch_page();
  //! Opens the launch page in the system browser, when the options and the
  //! desktop allow it.
  void open_browser();
  //! The program's main thread.
  MainThread& main_thread() { return main_thread_; }
  //! Queues `task` on the main thread as a call of window `label` that
  //! changes things: every call of the window that comes later, reads too,
  //! waits for it (the start-up's opening of the tree in "main").
  void post_window_task(std::string_view label, std::function<void()> task);

  void emit_all(std::string_view event, std::string_view payload) override;
  void emit_to(std::string_view label, std::string_view event, std::string_view payload) override;
  [[nodiscard]] std::expected<void, std::string> create_window(const WindowRequest& request) override;
  std::vector<std::string> window_labels() override;
  bool has_window(std::string_view label) override;
  std::optional<std::string> window_title(std::string_view label) override;
  bool set_window_title(std::string_view label, std::string_view title) override;
  std::optional<WindowFlags> window_flags(std::string_view label) override;
  bool focus_window(std::string_view label) override;
  bool set_maximized(std::string_view label, bool maximized) override;
  bool set_minimized(std::string_view label, bool minimized) override;
  bool close_window(std::string_view label) override;
  [[nodiscard]] std::expected<void, std::string> open_url(std::string_view url) override;
  [[nodiscard]] std::expected<void, std::string> reveal_path(std::string_view path) override;
  DialogService& dialogs() override { return *dialogs_; }
  //! Writes "{title}: {step}" to standard error for each step the work
  //! reports once it has run for `progress_delay`: the page that closed may
  //! be gone, the terminal that started the program is not.
  void run_showing_progress(std::string_view label, std::string_view title,
                            const std::function<void(const ProgressReport&)>& work) override;

 private:
  class Routes;
  friend class Routes;

  // Destroys the windows whose grace ran out; runs on the housekeeping thread.
  void housekeep();
  // Hands the destruction of a window to the main thread.
  void window_gone(const std::string& label);
  bool desktop_available() const;
  // Binds the port the options ask for, the remembered one, or any.
  [[nodiscard]] std::expected<void, std::string> bind_port();
  // Removes the launch page, if there is one.
  void remove_launch_page();

  WebHostOptions options_;                         //!< as started
  WebHostHandlers handlers_;                       //!< the program's side
  std::string launch_secret_;                      //!< the path secret of the launch address
  std::string session_cookie_;                     //!< the cookie value the launch address gives
  std::atomic<bool> launch_used_{false};           //!< the launch address has given its cookie
  std::mutex launch_page_mutex_;                   //!< guards the two below
  std::filesystem::path launch_page_;              //!< the launch page written, if any
  std::filesystem::path private_runtime_;          //!< the folder made for it when the desktop has none
  std::uint16_t port_ = 0;                         //!< bound port
  WebWindows windows_;                             //!< page sessions
  std::shared_ptr<DialogService> dialogs_;         //!< file and message dialogs
  MainThread main_thread_;                         //!< runs commands one at a time
  WindowCallOrder call_order_;                     //!< each window's calls in the order they came
  std::unique_ptr<RequestBudget> request_budget_;  //!< call bodies held at once
  std::unique_ptr<LoopbackServer> server_;         //!< the loopback server
  std::unique_ptr<Routes> routes_;                 //!< request handling
  std::thread listener_;                           //!< runs the server's accept loop
  std::thread housekeeper_;                        //!< expires windows
  std::mutex housekeeping_mutex_;                  //!< guards the wake-up of the housekeeper
  std::condition_variable housekeeping_wake_;      //!< stop and new deadlines
  std::atomic<bool> stopping_{false};              //!< stop has begun
};

}  // namespace qvl::app::host
