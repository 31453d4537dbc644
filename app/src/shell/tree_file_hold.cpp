// The tree file's hold: a write lock on one byte far past anything SQLite
// locks, taken on a descriptor of its own (an open-file-description lock is
// not dropped when SQLite closes another descriptor of the file, as a POSIX
// record lock would be). A file this process may only read gets a read
// lock: readers share the file, a writer elsewhere is kept out.
#include "qvl/app/shell/tree_file_hold.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace qvl::app {

namespace {

// Far above the bytes SQLite locks (from 1 GiB) and any tree's size.
constexpr off_t held_byte = off_t{1} << 62;

using FileId = std::pair<dev_t, ino_t>;

}  // namespace

struct TreeFileHold::Held {
  int fd = -1;
  FileId id{};
  ~Held();
};

namespace {

// The files this process holds, so a second hold of one shares the first's
// lock instead of meeting it.
std::mutex held_mutex;
std::map<FileId, std::weak_ptr<const TreeFileHold::Held>>& held_files() {
  static std::map<FileId, std::weak_ptr<const TreeFileHold::Held>> files;
  return files;
}

}  // namespace

// Closed under the list's lock, so a new hold of the file never meets the
// lock of one that is going.
TreeFileHold::Held::~Held() {
  std::lock_guard lock(held_mutex);
  close(fd);
  auto it = held_files().find(id);
  if (it != held_files().end() && it->second.expired()) held_files().erase(it);
}

std::string held_elsewhere_text(const std::filesystem::path& path) {
  return fmt::format("{} is open in another Quorvel. Close it there, then open it here.", path.string());
}

std::expected<TreeFileHold, std::string> TreeFileHold::take(const std::filesystem::path& path) {
  const auto failure = [&path](int error) {
    return std::unexpected(fmt::format("{}: {}", path.string(), std::strerror(error)));
  };
  bool writable = true;
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    writable = false;
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) return failure(errno);
  struct stat file {};
  if (fstat(fd, &file) != 0) {
    const int error = errno;
    close(fd);
    return failure(error);
  }
  const FileId id{file.st_dev, file.st_ino};

  std::lock_guard lock(held_mutex);
  if (auto it = held_files().find(id); it != held_files().end()) {
    if (auto shared = it->second.lock()) {
      close(fd);
      return TreeFileHold(std::move(shared));
    }
  }
  struct flock range {};
  range.l_type = writable ? F_WRLCK : F_RDLCK;
  range.l_whence = SEEK_SET;
  range.l_start = held_byte;
  range.l_len = 1;
  if (fcntl(fd, F_OFD_SETLK, &range) != 0) {
    const int error = errno;
    close(fd);
    if (error == EAGAIN || error == EACCES) return std::unexpected(held_elsewhere_text(path));
    return failure(error);
  }
  auto held = std::make_shared<Held>();
  held->fd = fd;
  held->id = id;
  held_files()[id] = held;
  return TreeFileHold(std::move(held));
}

}  // namespace qvl::app
