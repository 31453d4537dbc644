// The web host's HTTP server: httplib's parsing, routing and answers behind
// a connection loop of our own.
//
// httplib gives every accepted connection a worker thread that then waits
// for the request's head, so a few hundred connections that send a header
// byte now and then hold every worker and the host answers no one. Here
// one thread watches every connection that has no complete head yet (new
// ones and kept ones between requests) with epoll, as nginx does, and hands
// a connection to a worker only once its head has arrived whole; the
// worker serves that one request and gives the connection back. A head
// must arrive within `head_time_limit` of its first byte and fit in
// `max_head_bytes` (web_host.hpp), an idle connection is closed after the keep-alive time.
// A body announced by Content-Length that fits in the receive buffer with
// its head is waited for the same way, within the same time, so a client
// that sends bodies slowly holds no worker.
//
// A connection keeps one receive buffer for all of its requests, filled by
// one receive of up to `receive_buffer_bytes`, so a large call body costs
// one wait and one receive per buffer instead of per 4 KB as httplib's own
// socket stream does; bytes a receive took beyond one request serve the
// next.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "qvl/app/host/web_host.hpp"

namespace qvl::app::host {

//! The most bytes one receive takes from a connection.
inline constexpr std::size_t receive_buffer_bytes = std::size_t{256} << 10;

class LoopbackServer final : public httplib::Server {
 public:
  //! `workers` threads serve requests whose head has arrived; a head must
  //! be complete within `head_time_limit` of its first byte.
  LoopbackServer(std::size_t workers, std::chrono::milliseconds head_time_limit);
  ~LoopbackServer() override;
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  //! Lets the bound socket queue as many connections as the system allows.
  //! httplib listens with a queue of 5, and a page that sends its calls
  //! at once, each on a fresh connection, overflows it. False when not
  //! bound or the system refuses.
  bool widen_accept_queue();

  //! Holds at most `connections` connections waiting for a request head
  //! (set before `serve`): a new one beyond them closes the one that has
  //! waited longest, so connections that never finish their heads cannot
  //! take every descriptor and keep new calls out.
  void hold_at_most(std::size_t connections) { max_waiting_ = connections; }

  //! Serves the bound socket on the calling thread until `shut_down`, then
  //! closes every connection and waits for the requests being served.
  //! False when the loop could not be set up.
  bool serve();

  //! Makes `serve` return; safe from any thread, and more than once.
  void shut_down();

 private:
  struct Connection;
  using ConnectionPointer = std::shared_ptr<Connection>;

  // Serves the request whose head the connection holds, on a worker, then
  // gives the connection back to the loop or closes it.
  void serve_request(const ConnectionPointer& connection);
  // A worker's hand-back of a connection kept for its next request.
  void give_back(ConnectionPointer connection);

  const std::size_t worker_count_;
  const std::chrono::milliseconds head_time_limit_;
  std::size_t max_waiting_ = SIZE_MAX;  //!< connections the loop holds at most
  std::atomic<bool> stopping_{false};
  int wake_fd_ = -1;                         //!< an eventfd that wakes the loop
  std::mutex returned_mutex_;                //!< guards the two below
  std::vector<ConnectionPointer> returned_;  //!< kept connections the loop has not taken back yet
  bool loop_closed_ = false;                 //!< the loop takes nothing back any more
};

}  // namespace qvl::app::host
