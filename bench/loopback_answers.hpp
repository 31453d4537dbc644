// Large calls and answers over a loopback socket, as a page's network stack
// sends and receives them: a bare client that sends one request and reads
// the answer's body into one buffer it keeps, and the plain floor beside the
// real host — a bare server that reads a request's body into a buffer it
// keeps and writes its answer from memory touched before, with nothing but
// a receive and a send loop between them and the socket.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qvl::bench {

inline int loopback_socket() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) std::abort();
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

inline sockaddr_in loopback_address(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

inline void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) std::abort();
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

//! The body length a message head announces; none without one.
inline std::optional<std::size_t> content_length(std::string_view head) {
  constexpr std::string_view name = "\r\nContent-Length: ";
  const auto at = head.find(name);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t size = 0;
  const char* digits = head.data() + at + name.size();
  std::from_chars(digits, head.data() + head.size(), size);
  return size;
}

//! One kept connection; each `exchange` sends a request and reads the
//! whole answer, its body into the same buffer every time.
class LoopbackClient {
 public:
  explicit LoopbackClient(std::uint16_t port) : fd_(loopback_socket()), buffer_(std::size_t{1} << 20) {
    const sockaddr_in address = loopback_address(port);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) std::abort();
  }
  ~LoopbackClient() { ::close(fd_); }
  LoopbackClient(const LoopbackClient&) = delete;
  LoopbackClient& operator=(const LoopbackClient&) = delete;

  //! Sends the request; answers the body's size once all of it is read.
  //! Aborts unless the answer is a 200 with a Content-Length.
  std::size_t exchange(std::string_view request) {
    send_all(fd_, request);
    std::string head;
    std::size_t body_read = 0;
    while (true) {
      const std::size_t got = receive();
      head.append(buffer_.data(), got);
      if (const auto end = head.find("\r\n\r\n"); end != std::string::npos) {
        body_read = head.size() - end - 4;
        head.resize(end);
        break;
      }
    }
    if (!head.starts_with("HTTP/1.1 200")) std::abort();
    const auto body_size = content_length(head);
    if (!body_size) std::abort();
    while (body_read < *body_size) body_read += receive();
    if (body_read != *body_size) std::abort();
    return *body_size;
  }

 private:
  std::size_t receive() {
    const ssize_t got = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
    if (got <= 0) std::abort();
    return static_cast<std::size_t>(got);
  }

  int fd_;
  std::vector<char> buffer_;
};

//! The floor: answers every request on one connection with `body`, sent
//! from where it lies (so it must outlive the server).
class FloorServer {
 public:
  explicit FloorServer(std::string&& body) = delete;
  explicit FloorServer(const std::string& body) : listener_(loopback_socket()) {
    sockaddr_in address = loopback_address(0);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 1) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      std::abort();
    port_ = ntohs(address.sin_port);
    server_ = std::thread([this, &body] { serve(body); });
  }
  ~FloorServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    server_.join();
  }
  FloorServer(const FloorServer&) = delete;
  FloorServer& operator=(const FloorServer&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  // One request at a time, as the client sends them: its head, then its
  // body read into one buffer kept for the connection, then the answer.
  void serve(const std::string& body) {
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n";
    std::vector<char> piece(std::size_t{1} << 20);
    std::string request;
    while (true) {
      const ssize_t got = ::recv(fd, piece.data(), piece.size(), 0);
      if (got <= 0) break;
      request.append(piece.data(), static_cast<std::size_t>(got));
      const auto end = request.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      const std::size_t body_size = content_length(std::string_view(request).substr(0, end)).value_or(0);
      std::size_t body_read = request.size() - end - 4;
      while (body_read < body_size) {
        const ssize_t more = ::recv(fd, piece.data(), piece.size(), 0);
        if (more <= 0) break;
        body_read += static_cast<std::size_t>(more);
      }
      request.clear();
      send_all(fd, head);
      send_all(fd, body);
    }
    ::close(fd);
  }

  int listener_;
  std::uint16_t port_ = 0;
  std::thread server_;
};

}  // namespace qvl::bench
