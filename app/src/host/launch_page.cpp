// The launch page: how the browser is given the launch address without the
// address ever being on a command line. `ps` shows every local user the
// arguments of the browser the host starts, so the browser is started on a
// file only the user can read, in the user's runtime folder, that forwards
// to the address, as Jupyter's server does.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "qvl/app/host/web_host.hpp"

namespace qvl::app::host {

namespace {

// The runtime folder the desktop gives the user (0700, the user's own),
// when there is one.
std::filesystem::path desktop_runtime_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || *runtime != '/') return {};
  struct stat st {};
  if (::stat(runtime, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
    return {};
  return runtime;
}

std::string launch_page_text(std::string_view address) {
  const std::string target(address);
  return "<!DOCTYPE html>\n<meta charset=\"utf-8\">\n<meta http-equiv=\"refresh\" content=\"0;url=" + target +
         "\">\n<title>Quorvel</title>\n<a href=\"" + target + "\">Open Quorvel</a>\n";
}

}  // namespace

std::expected<std::filesystem::path, std::string> WebHost::write_launch_page() {
  std::lock_guard lock(launch_page_mutex_);
  if (!launch_page_.empty()) return launch_page_;
  std::filesystem::path folder = options_.runtime_folder.empty() ? desktop_runtime_folder() : options_.runtime_folder;
  if (folder.empty()) {
    // No runtime folder: one of our own, which mkdtemp makes 0700.
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
      return std::unexpected("Could not make a private folder for the launch page: " +
                             std::string(std::strerror(errno)));
    private_runtime_ = folder = pattern;
  }
  const auto page = folder / ("quorvel-" + std::to_string(::getpid()) + "-open.html");
  // A page an earlier program of the same process number left behind.
  ::unlink(page.c_str());
  const int fd = ::open(page.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected("Could not write " + page.string() + ": " + std::strerror(errno));
  const std::string text = launch_page_text(launch_address());
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(page.c_str());
    return std::unexpected("Could not write " + page.string());
  }
  launch_page_ = page;
  return page;
}

void WebHost::remove_launch_page() {
  std::lock_guard lock(launch_page_mutex_);
  if (!launch_page_.empty()) ::unlink(launch_page_.c_str());
  if (!private_runtime_.empty()) ::rmdir(private_runtime_.c_str());
  launch_page_.clear();
  private_runtime_.clear();
}

}  // namespace qvl::app::host
