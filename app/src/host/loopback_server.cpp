// The web host's connections: the loop that reads request heads, the
// buffered socket stream a worker serves one request through, and the
// hand-over between the two.
#include "host/loopback_server.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace qvl::app::host {

namespace {

using Milliseconds = std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// A call body read by a worker has the head's time limit and a second for
// each MiB it announces: a thousandth of what loopback carries.
constexpr std::size_t min_body_bytes_per_second = std::size_t{1} << 20;

// The loop looks this often for connections whose time ran out.
constexpr Milliseconds expiry_check{100};
// After the system refused a new connection for want of descriptors, the
// loop takes none for this long rather than spinning on the queue.
constexpr Milliseconds accept_pause{50};

constexpr std::string_view head_end = "\r\n\r\n";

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

void close_socket(socket_t sock) {
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
}

// Set by the answer of the request a worker serves when that answer says
// "Connection: close"; httplib itself would keep the connection.
thread_local bool answer_closes_connection = false;

// The value of the header `name` (in lower case, with its colon) in a
// request head ending in its blank line, white space around it removed;
// none when the head has no such header.
std::optional<std::string_view> header_value(std::string_view head, std::string_view name) {
  for (std::size_t at = head.find("\r\n"); at != std::string_view::npos; at = head.find("\r\n", at + 2)) {
    const std::size_t start = at + 2;
    if (head.size() - start < name.size()) break;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(head[start + i])) == name[i];
    if (!same) continue;
    const std::size_t line_end = head.find("\r\n", start + name.size());
    std::string_view value = head.substr(start + name.size(), line_end - start - name.size());
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    return value;
  }
  return std::nullopt;
}

// The body length a request head announces with Content-Length, when the
// client sends the body without waiting to be asked for it (no "Expect:
// 100-continue"); none otherwise, and for a value that is no plain number.
std::optional<std::size_t> body_sent_unasked(std::string_view head) {
  if (header_value(head, "expect:")) return std::nullopt;
  const auto value = header_value(head, "content-length:");
  if (!value) return std::nullopt;
  std::size_t bytes = 0;
  auto [stop, error] = std::from_chars(value->data(), value->data() + value->size(), bytes);
  if (error != std::errc() || stop != value->data() + value->size()) return std::nullopt;
  return bytes;
}

void send_all_now(socket_t sock, std::string_view text) {
  // Best effort: the connection is closed right after.
  (void)::send(sock, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

// One accepted connection with the bytes received from it and not yet
// served. It belongs to the loop while it waits for a head, to one worker
// while a request is served.
struct LoopbackServer::Connection {
  explicit Connection(socket_t accepted, std::size_t requests)
      : sock(accepted),
        // Left uncleared: only the pages a receive fills are ever touched.
        buffer(std::make_unique_for_overwrite<char[]>(receive_buffer_bytes)),
        requests_left(requests) {}
  ~Connection() { close_socket(sock); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  std::size_t buffered() const { return end - begin; }
  std::string_view held() const { return {buffer.get() + begin, buffered()}; }

  // Whether the bytes held begin with a whole request for a worker: its
  // head, and the body it announces when head and body fit in the buffer.
  // A body that trickles in then waits here, under the head's time limit,
  // and holds no worker; only a larger one is read by the worker. Looks
  // only at what it has not looked at before.
  bool request_ready() {
    if (request_bytes == 0) {
      const std::size_t from = std::max(begin, scanned > head_end.size() ? scanned - head_end.size() : begin);
      const std::size_t found = std::string_view(buffer.get() + from, end - from).find(head_end);
      scanned = end;
      if (found == std::string_view::npos) return false;
      const std::size_t head_bytes = from + found + head_end.size() - begin;
      const auto body = body_sent_unasked(std::string_view(buffer.get() + begin, head_bytes));
      request_bytes = body && *body <= receive_buffer_bytes - head_bytes ? head_bytes + *body : head_bytes;
      body_bytes = body.value_or(0);
    }
    return buffered() >= request_bytes;
  }

  // Moves the bytes held to the front, so the next receive has room.
  void compact() {
    if (begin == 0) return;
    std::memmove(buffer.get(), buffer.get() + begin, buffered());
    end -= begin;
    scanned = scanned > begin ? scanned - begin : 0;
    begin = 0;
  }

  const socket_t sock;
  std::unique_ptr<char[]> buffer;   //!< `receive_buffer_bytes` of received bytes
  std::size_t begin = 0;            //!< first byte not yet served
  std::size_t end = 0;              //!< one past the last received byte
  std::size_t scanned = 0;          //!< the head's end was looked for before here
  std::size_t request_bytes = 0;    //!< what the worker is handed of the next request; 0 until its head is whole
  std::size_t body_bytes = 0;       //!< the body length the next request announces, 0 when none
  std::size_t requests_left;        //!< requests the connection may still bring
  Clock::time_point deadline;       //!< when the loop closes it, head or not
  Clock::time_point waiting_since;  //!< when the loop last took it
  bool head_begun = false;          //!< a byte of the next head has arrived
};

namespace {

// A worker's view of its connection: reads come from the connection's
// buffer while it holds any, else from one receive into it.
class BufferedSocketStream final : public httplib::Stream {
 public:
  BufferedSocketStream(socket_t sock, char* buffer, std::size_t& begin, std::size_t& end, Milliseconds read_timeout,
                       Milliseconds write_timeout, Clock::time_point read_deadline)
      : sock_(sock),
        buffer_(buffer),
        begin_(begin),
        end_(end),
        read_timeout_(read_timeout),
        write_timeout_(write_timeout),
        read_deadline_(read_deadline) {}

  bool is_readable() const override { return buffered() > 0 || wait_ready(sock_, POLLIN, read_wait()); }

  bool is_writable() const override { return wait_ready(sock_, POLLOUT, write_timeout_); }

  // Up to `size` bytes. 0 when the peer closed, -1 on a timeout or an error.
  ssize_t read(char* ptr, size_t size) override {
    if (buffered() == 0) {
      if (!wait_ready(sock_, POLLIN, read_wait())) return -1;
      ssize_t got = 0;
      do {
        got = ::recv(sock_, buffer_, receive_buffer_bytes, 0);
      } while (got < 0 && errno == EINTR);
      if (got <= 0) return got;
      begin_ = 0;
      end_ = static_cast<std::size_t>(got);
    }
    const std::size_t taken = std::min(size, buffered());
    std::memcpy(ptr, buffer_ + begin_, taken);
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

 private:
  std::size_t buffered() const { return end_ - begin_; }

  // The longest wait for the next bytes: the read timeout, cut short by the
  // time the whole request has.
  Milliseconds read_wait() const {
    const auto left = std::chrono::duration_cast<Milliseconds>(read_deadline_ - Clock::now());
    return std::clamp(left, Milliseconds::zero(), read_timeout_);
  }

  const socket_t sock_;
  char* const buffer_;
  std::size_t& begin_;
  std::size_t& end_;
  const Milliseconds read_timeout_;        //!< the longest wait for bytes of a request begun
  const Milliseconds write_timeout_;       //!< the longest wait for room to send
  const Clock::time_point read_deadline_;  //!< when reading the request gives up, however its bytes trickle
};

}  // namespace

LoopbackServer::LoopbackServer(std::size_t workers, Milliseconds head_time_limit)
    : worker_count_(workers), head_time_limit_(head_time_limit) {
  set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
    answer_closes_connection = res.get_header_value("Connection") == "close";
  });
}

LoopbackServer::~LoopbackServer() {
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

bool LoopbackServer::widen_accept_queue() {
  const socket_t listening = svr_sock_;
  // Listening again on a listening socket changes only its queue's length.
  return listening != INVALID_SOCKET && ::listen(listening, SOMAXCONN) == 0;
}

void LoopbackServer::shut_down() {
  stopping_ = true;
  std::lock_guard lock(returned_mutex_);
  if (wake_fd_ >= 0) (void)::eventfd_write(wake_fd_, 1);
}

void LoopbackServer::give_back(ConnectionPointer connection) {
  std::lock_guard lock(returned_mutex_);
  if (loop_closed_) return;  // the connection closes as the pointer goes
  returned_.push_back(std::move(connection));
  (void)::eventfd_write(wake_fd_, 1);
}

void LoopbackServer::serve_request(const ConnectionPointer& connection) {
  Connection& held = *connection;
  // A body too large to be waited for beside the workers must still come
  // at a pace: a few bytes now and then would hold this worker for good.
  const auto pace = std::chrono::seconds(held.body_bytes / min_body_bytes_per_second);
  BufferedSocketStream stream(
      held.sock, held.buffer.get(), held.begin, held.end, duration_of(read_timeout_sec_, read_timeout_usec_),
      duration_of(write_timeout_sec_, write_timeout_usec_), Clock::now() + head_time_limit_ + pace);
  --held.requests_left;
  bool connection_closed = false;
  answer_closes_connection = false;
  const bool served = process_request(stream, held.requests_left == 0, connection_closed, nullptr);
  if (!served || connection_closed || answer_closes_connection || stopping_) return;
  held.scanned = held.begin;
  held.request_bytes = 0;
  held.body_bytes = 0;
  held.head_begun = held.buffered() > 0;
  give_back(connection);
}

bool LoopbackServer::serve() {
  const socket_t listening = svr_sock_;
  if (listening == INVALID_SOCKET) return false;
  {
    std::lock_guard lock(returned_mutex_);
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ < 0) return false;
  }
  const int poller = ::epoll_create1(EPOLL_CLOEXEC);
  if (poller < 0) return false;
  ::fcntl(listening, F_SETFL, ::fcntl(listening, F_GETFL) | O_NONBLOCK);
  auto watch_fd = [poller](int fd, std::uint32_t events) {
    epoll_event entry{};
    entry.events = events;
    entry.data.fd = fd;
    return ::epoll_ctl(poller, EPOLL_CTL_ADD, fd, &entry) == 0;
  };
  watch_fd(listening, EPOLLIN);
  watch_fd(wake_fd_, EPOLLIN);

  httplib::ThreadPool workers(worker_count_);
  const Milliseconds idle = duration_of(keep_alive_timeout_sec_, 0);
  std::unordered_map<int, ConnectionPointer> waiting;  // by socket: connections without a whole head
  auto stop_watching = [&](int fd) {
    ::epoll_ctl(poller, EPOLL_CTL_DEL, fd, nullptr);
    waiting.erase(fd);
  };
  auto dispatch = [&](const ConnectionPointer& connection) {
    workers.enqueue([this, connection] { serve_request(connection); });
  };
  // A connection between requests: served at once when it already holds a
  // whole head, else watched until one arrives or its time runs out.
  auto refuse_long_head = [&](const Connection& connection) {
    if (connection.request_bytes != 0 || connection.buffered() < max_head_bytes) return false;
    send_all_now(connection.sock,
                 "HTTP/1.1 431 Request Header Fields Too Large\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    return true;
  };
  // At the most the loop holds, the connection that has waited longest
  // makes room: a call's head arrives at once, so it is never that one.
  auto make_room = [&] {
    if (waiting.size() < max_waiting_) return;
    const auto longest = std::min_element(waiting.begin(), waiting.end(), [](const auto& a, const auto& b) {
      return a.second->waiting_since < b.second->waiting_since;
    });
    stop_watching(longest->first);
  };
  auto take = [&](ConnectionPointer connection) {
    connection->compact();
    if (connection->request_ready()) return dispatch(connection);
    if (refuse_long_head(*connection)) return;
    make_room();
    connection->waiting_since = Clock::now();
    connection->deadline = connection->waiting_since + (connection->head_begun ? head_time_limit_ : idle);
    if (watch_fd(connection->sock, EPOLLIN | EPOLLRDHUP)) waiting.emplace(connection->sock, std::move(connection));
  };
  auto receive = [&](const ConnectionPointer& connection) {
    Connection& held = *connection;
    const ssize_t got = ::recv(held.sock, held.buffer.get() + held.end, receive_buffer_bytes - held.end, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (got <= 0) return stop_watching(held.sock);
    held.end += static_cast<std::size_t>(got);
    if (!held.head_begun) {
      held.head_begun = true;
      held.deadline = Clock::now() + head_time_limit_;
    }
    if (held.request_ready()) {
      const ConnectionPointer served = connection;
      stop_watching(held.sock);
      return dispatch(served);
    }
    if (refuse_long_head(held)) stop_watching(held.sock);
  };
  auto accept_waiting = [&]() -> bool {
    for (;;) {
      const socket_t accepted = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
      if (accepted >= 0) {
        take(std::make_shared<Connection>(accepted, keep_alive_max_count_));
        continue;
      }
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return errno != EMFILE && errno != ENFILE && errno != ENOBUFS && errno != ENOMEM;
    }
  };

  auto next_expiry = Clock::now() + expiry_check;
  auto accepting_again = Clock::time_point{};
  std::vector<epoll_event> events(256);
  while (!stopping_) {
    const int ready =
        ::epoll_wait(poller, events.data(), static_cast<int>(events.size()), static_cast<int>(expiry_check.count()));
    for (int i = 0; i < ready; ++i) {
      const int fd = events[static_cast<std::size_t>(i)].data.fd;
      if (fd == listening) {
        if (!accept_waiting()) {
          // Out of descriptors: let the queue wait rather than spin on it.
          epoll_event paused{};
          paused.data.fd = listening;
          ::epoll_ctl(poller, EPOLL_CTL_MOD, listening, &paused);
          accepting_again = Clock::now() + accept_pause;
        }
      } else if (fd == wake_fd_) {
        eventfd_t count = 0;
        (void)::eventfd_read(wake_fd_, &count);
        std::vector<ConnectionPointer> back;
        {
          std::lock_guard lock(returned_mutex_);
          back.swap(returned_);
        }
        for (auto& connection : back) take(std::move(connection));
      } else if (auto found = waiting.find(fd); found != waiting.end()) {
        receive(found->second);
      }
    }
    const auto now = Clock::now();
    if (accepting_again != Clock::time_point{} && now >= accepting_again) {
      epoll_event resumed{};
      resumed.events = EPOLLIN;
      resumed.data.fd = listening;
      ::epoll_ctl(poller, EPOLL_CTL_MOD, listening, &resumed);
      accepting_again = {};
    }
    if (now >= next_expiry) {
      next_expiry = now + expiry_check;
      std::erase_if(waiting, [&](const auto& entry) {
        if (entry.second->deadline > now) return false;
        ::epoll_ctl(poller, EPOLL_CTL_DEL, entry.first, nullptr);
        return true;
      });
    }
  }

  {
    std::lock_guard lock(returned_mutex_);
    loop_closed_ = true;
    returned_.clear();
  }
  waiting.clear();
  svr_sock_ = INVALID_SOCKET;
  close_socket(listening);
  ::close(poller);
  // Waits for the requests being served; what they give back is closed.
  workers.shutdown();
  return true;
}

}  // namespace qvl::app::host
