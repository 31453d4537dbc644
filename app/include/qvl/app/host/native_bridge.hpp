// The native host's side of the command bridge, apart from any toolkit: a
// window's web view hands every request of its page for the program's own
// scheme ("quorvel://localhost/…") to `NativeBridge::handle`, tagged with
// the label of the window whose view sent it, and gets the answer back
// through a reply that may come from any thread.
//
// The requests are those of the web host's bridge, so the page's calls read
// the same on both hosts: GET of any path gives the embedded front end;
// POST /window gives the page its window's label; POST /ipc/<command> runs
// a command (200 with its JSON or bytes, 422 with its error text, 404 for an
// unknown name); POST /menu hands over an in-page menu item. No token is
// needed: the window is the web view's own, never named by the page.
//
// A window's calls take effect in the order they came (see
// window_call_order.hpp): a call that changes things runs on the main
// thread, a read beside it on the program's worker pool, where each call
// also waits for its turn. Events go the other way, as a script the host
// evaluates in the window's page.
//
// Thread safety: `handle` runs on the main thread; every other member may
// be called from any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qvl/app/commands/async/worker_pool.hpp"
#include "qvl/app/host/web_host.hpp"
#include "qvl/app/host/window_call_order.hpp"

namespace qvl::app::host {

//! The program's own scheme and the origin of every page it serves.
inline constexpr std::string_view native_scheme = "quorvel";
inline constexpr std::string_view native_origin = "quorvel://localhost";
//! The address every window loads.
inline constexpr std::string_view native_page = "quorvel://localhost/index.html";

//! One request of a page, as its web view handed it over.
struct SchemeRequest {
  std::string window;                 //!< the label of the window whose view sent it
  std::string method;                 //!< "GET", "POST", …
  std::string uri;                    //!< the whole address
  std::optional<std::string> origin;  //!< the Origin header, when the request had one
  std::string content_type;           //!< the Content-Type header, or empty
  std::string args;                   //!< the Quorvel-Args header (a byte call's other arguments), or empty
  std::string body;                   //!< the request body
};

//! The answer to one request.
struct SchemeResponse {
  int status = 200;                                          //!< HTTP status
  std::string content_type;                                  //!< media type of the body
  std::string body;                                          //!< the bytes answered
  std::vector<std::pair<std::string, std::string>> headers;  //!< further headers, the Content-Type among them
};

//! The script that hands an event to a page: the bridge module's event
//! entry, called with the event's name and its JSON payload.
std::string event_script(std::string_view event, std::string_view payload);

class NativeBridge {
 public:
  //! Where the answer of a request goes; called once, from any thread.
  using Reply = std::function<void(SchemeResponse)>;
  //! Queues a task on the main thread.
  using PostToMain = std::function<void(std::function<void()>)>;

  //! A bridge that runs calls through `handlers` (`invoke`, `reads_only`
  //! and `menu` as the web host runs them) and queues main-thread work
  //! through `post`. The calls wait for their turns, and the reads run, on
  //! `pool`, which outlives the bridge.
  NativeBridge(WebHostHandlers handlers, PostToMain post, commands::WorkerPool& pool);
  ~NativeBridge();
  NativeBridge(const NativeBridge&) = delete;
  NativeBridge& operator=(const NativeBridge&) = delete;

  //! Answers one request of window `request.window`'s page. A request that
  //! is not for "quorvel://localhost/", or whose Origin is present and not
  //! that origin, is refused with 403.
  void handle(SchemeRequest request, Reply reply);
  //! Queues `task` on the main thread as a call of window `label` that
  //! changes things (the start-up's opening of the tree in "main").
  void post_window_task(std::string_view label, std::function<void()> task);
  //! Refuses the calls still waiting ("Quorvel is closing", 503) and waits
  //! until none of the bridge's jobs is left on the pool. Safe to call twice.
  void stop();

 private:
  void call(SchemeRequest request, std::string command, Reply reply);
  void menu(SchemeRequest request, Reply reply);
  // Hands `job` to the pool; false, and the job not taken, once the bridge
  // or the pool is stopping.
  [[nodiscard]] bool queue_work(std::function<void()> job);

  WebHostHandlers handlers_;           //!< the program's side
  PostToMain post_;                    //!< hands work to the main thread
  WindowCallOrder call_order_;         //!< each window's calls in the order they came
  commands::WorkerPool& pool_;         //!< runs the jobs
  std::atomic<bool> stopping_{false};  //!< stop has begun
  std::mutex jobs_mutex_;              //!< guards jobs_in_flight_
  std::condition_variable jobs_done_;  //!< a job ended
  std::size_t jobs_in_flight_ = 0;     //!< jobs handed to the pool and not yet ended
};

}  // namespace qvl::app::host
