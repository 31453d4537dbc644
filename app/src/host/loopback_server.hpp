// The web host's HTTP server: httplib's server, with each connection read
// through a receive buffer of its own.
//
// httplib's own socket stream reads a request 4 KB at a time and waits on
// the socket before every read, which holds a large call body (a rendered
// PDF of 64 MiB) to about 100 MB/s on loopback. Here a connection keeps one
// buffer for all of its requests, filled by one receive of up to
// `receive_buffer_bytes`, so the wait and the receive come once per buffer
// instead of once per 4 KB. Parsing, routing and answers stay httplib's,
// reached through the stream interface its own TLS server is built on; the
// timeouts and keep-alive limits set on the server hold as before.
#pragma once

#include <httplib.h>

#include <cstddef>

namespace qvl::app::host {

//! The most bytes one receive takes from a connection.
inline constexpr std::size_t receive_buffer_bytes = std::size_t{256} << 10;

class LoopbackServer final : public httplib::Server {
 public:
  //! Lets the bound socket queue as many connections as the system allows.
  //! httplib listens with a queue of 5, and a page that sends its calls
  //! at once, each on a fresh connection, overflows it. False when not
  //! bound or the system refuses.
  bool widen_accept_queue();

 private:
  // Serves the requests of one accepted connection until it closes, its
  // keep-alive ends or the server stops, then closes it.
  bool process_and_close_socket(socket_t sock) override;
};

}  // namespace qvl::app::host
