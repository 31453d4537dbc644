// The web host's connections: a buffered socket stream and the keep-alive
// loop that serves one connection's requests through it.
#include "host/loopback_server.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

namespace qvl::app::host {

namespace {

using Milliseconds = std::chrono::milliseconds;

// An idle kept connection looks this often whether the server is stopping,
// so a stop does not wait out the keep-alive time of every idle page.
constexpr Milliseconds idle_check{100};

Milliseconds duration_of(time_t seconds, time_t microseconds) {
  return std::chrono::duration_cast<Milliseconds>(std::chrono::seconds(seconds) +
                                                  std::chrono::microseconds(microseconds));
}

// Whether the socket is ready for `events` within `timeout`: readable
// includes a peer that closed, which the next read then reports.
bool wait_ready(socket_t sock, short events, Milliseconds timeout) {
  pollfd entry{sock, events, 0};
  int ready = 0;
  do {
    ready = ::poll(&entry, 1, static_cast<int>(timeout.count()));
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

// The numeric address and port of either end of a connection.
void address_of(socket_t sock, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  if ((peer ? ::getpeername(sock, raw, &length) : ::getsockname(sock, raw, &length)) != 0) return;
  char host[NI_MAXHOST] = "";
  char service[NI_MAXSERV] = "";
  if (::getnameinfo(raw, length, host, sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return;
  ip = host;
  port = std::atoi(service);
}

// One connection's socket behind a receive buffer kept for all of its
// requests, so bytes a receive took beyond one request serve the next.
class BufferedSocketStream final : public httplib::Stream {
 public:
  BufferedSocketStream(socket_t sock, Milliseconds read_timeout, Milliseconds write_timeout)
      : sock_(sock),
        read_timeout_(read_timeout),
        write_timeout_(write_timeout),
        // Left uncleared: only the pages a receive fills are ever touched.
        buffer_(std::make_unique_for_overwrite<char[]>(receive_buffer_bytes)) {}

  bool is_readable() const override { return buffered() > 0 || wait_ready(sock_, POLLIN, read_timeout_); }

  bool is_writable() const override { return wait_ready(sock_, POLLOUT, write_timeout_); }

  // Up to `size` bytes: from the buffer while it holds any, else from one
  // receive into it. 0 when the peer closed, -1 on a timeout or an error.
  ssize_t read(char* ptr, size_t size) override {
    if (buffered() == 0) {
      if (!wait_ready(sock_, POLLIN, read_timeout_)) return -1;
      ssize_t got = 0;
      do {
        got = ::recv(sock_, buffer_.get(), receive_buffer_bytes, 0);
      } while (got < 0 && errno == EINTR);
      if (got <= 0) return got;
      begin_ = 0;
      end_ = static_cast<std::size_t>(got);
    }
    const std::size_t taken = std::min(size, buffered());
    std::memcpy(ptr, buffer_.get() + begin_, taken);
    begin_ += taken;
    return static_cast<ssize_t>(taken);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    ssize_t sent = 0;
    do {
      sent = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address_of(sock_, true, ip, port); }

  void get_local_ip_and_port(std::string& ip, int& port) const override { address_of(sock_, false, ip, port); }

  socket_t socket() const override { return sock_; }

  // Waits, at most `idle`, for the next request of a kept connection; false
  // when none began in time or the server stopped listening meanwhile.
  bool next_request(Milliseconds idle, const std::atomic<socket_t>& listening) const {
    if (buffered() > 0) return true;
    const auto deadline = std::chrono::steady_clock::now() + idle;
    while (listening != INVALID_SOCKET) {
      const auto left = std::chrono::duration_cast<Milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left <= Milliseconds::zero()) return false;
      if (wait_ready(sock_, POLLIN, std::min(left, idle_check))) return true;
    }
    return false;
  }

 private:
  std::size_t buffered() const { return end_ - begin_; }

  const socket_t sock_;               //!< the connection
  const Milliseconds read_timeout_;   //!< the longest wait for bytes of a request begun
  const Milliseconds write_timeout_;  //!< the longest wait for room to send
  std::unique_ptr<char[]> buffer_;    //!< `receive_buffer_bytes` of received bytes
  std::size_t begin_ = 0;             //!< first byte not yet read
  std::size_t end_ = 0;               //!< one past the last received byte
};

}  // namespace

bool LoopbackServer::widen_accept_queue() {
  const socket_t listening = svr_sock_;
  // Listening again on a listening socket changes only its queue's length.
  return listening != INVALID_SOCKET && ::listen(listening, SOMAXCONN) == 0;
}

bool LoopbackServer::process_and_close_socket(socket_t sock) {
  BufferedSocketStream stream(sock, duration_of(read_timeout_sec_, read_timeout_usec_),
                              duration_of(write_timeout_sec_, write_timeout_usec_));
  const Milliseconds idle = duration_of(keep_alive_timeout_sec_, 0);
  bool served = false;
  for (std::size_t left = keep_alive_max_count_; left > 0 && stream.next_request(idle, svr_sock_); --left) {
    bool connection_closed = false;
    served = process_request(stream, left == 1, connection_closed, nullptr);
    if (!served || connection_closed) break;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return served;
}

}  // namespace qvl::app::host
