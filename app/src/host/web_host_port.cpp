// The web host's port: the one the command line names, else the one the
// host had last time, else any free one, remembered for the next start.
// The page's origin is its port, and a browser keeps a page's local storage
// (view modes, panel sizes, the preference mirror) by origin, so a port that
// changed at every start would forget all of it.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <optional>
#include <system_error>

#include "host/loopback_server.hpp"
#include "qvl/app/app_data/app_data_files.hpp"
#include "qvl/app/host/web_host.hpp"
#include "qvl/core/file_descriptor.hpp"

namespace qvl::app::host {

namespace {

std::optional<std::uint16_t> remembered_port(const std::filesystem::path& file) {
  if (file.empty()) return std::nullopt;
  std::ifstream in(file);
  std::string text;
  if (!std::getline(in, text)) return std::nullopt;
  unsigned port = 0;
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), port);
  if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || port == 0 || port > 65535)
    return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

// Written beside and renamed over, so a start that ends half-way leaves
// the old port or the new one, never a broken file; private, as every
// app-data file is. A failure only costs the next start its port, so it is
// not reported.
void remember_port(const std::filesystem::path& file, std::uint16_t port) {
  if (app_data::create_private_folders(file.parent_path())) return;
  auto beside = file;
  beside += ".new";
  // A file or link left at the fixed name is removed first, and the new one
  // made exclusively, so the write never follows a link elsewhere.
  ::unlink(beside.c_str());
  core::FileDescriptor out(::open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (out.get() < 0) return;
  const std::string text = std::to_string(port) + "\n";
  if (::write(out.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) return;
  std::error_code ignored;
  std::filesystem::rename(beside, file, ignored);
}

}  // namespace

std::expected<void, std::string> WebHost::bind_port() {
  // httplib binds with SO_REUSEPORT, which lets a second program bind the
  // same port and take a share of its connections; SO_REUSEADDR alone
  // still lets a restart take its port back while old connections linger.
  server_->set_socket_options([](socket_t sock) {
    const int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  if (options_.port != 0) {
    if (!server_->bind_to_port("127.0.0.1", options_.port))
      return std::unexpected("Could not listen on 127.0.0.1:" + std::to_string(options_.port));
    port_ = options_.port;
    return {};
  }
  const auto remembered = remembered_port(options_.port_file);
  if (remembered && server_->bind_to_port("127.0.0.1", *remembered)) {
    port_ = *remembered;
    return {};
  }
  const int bound = server_->bind_to_any_port("127.0.0.1");
  if (bound <= 0) return std::unexpected("Could not listen on 127.0.0.1:0");
  port_ = static_cast<std::uint16_t>(bound);
  if (!options_.port_file.empty()) remember_port(options_.port_file, port_);
  return {};
}

}  // namespace qvl::app::host
