// The tree file's hold: a write lock on one byte far past anything SQLite
// locks, taken on a descriptor of its own (an open-file-description lock is
// not dropped when SQLite closes another descriptor of the file, as a POSIX
// record lock would be). A file this process may only read gets a read
// lock: readers share the file, a writer elsewhere is kept out.
//
// The other way round holds too, and it is the reason for the order of the
// steps below: closing any descriptor of a file drops every POSIX lock the
// process holds on it, SQLite's own included, and an outside SQLite client
// that finds no lock takes itself for the last connection and deletes the
// live -wal and -shm on its close. So a file this process holds is looked
// up by the name's identity before anything is opened, and a descriptor
// that turns out to be of a held file is kept with that hold until the
// hold's end instead of being closed.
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
#include <vector>

namespace qvl::app {

namespace {

// Far above the bytes SQLite locks (from 1 GiB) and any tree's size.
constexpr off_t held_byte = off_t{1} << 62;

using FileId = std::pair<dev_t, ino_t>;

FileId file_id(const struct stat& file) { return {file.st_dev, file.st_ino}; }

}  // namespace

struct TreeFileHold::Held {
  int fd = -1;                        // holds the lock
  FileId id{};                        // the file's device and inode
  mutable std::vector<int> kept_fds;  // opened by later takes that met this hold; under held_mutex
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

// The live hold of `id`, if any; the caller has held_mutex.
std::shared_ptr<const TreeFileHold::Held> live_hold(const FileId& id) {
  auto it = held_files().find(id);
  return it == held_files().end() ? nullptr : it->second.lock();
}

}  // namespace

// Closed under the list's lock, so a new hold of the file never meets the
// lock of one that is going. By now every connection of this process to
// the file is closed (the holders close them first).
TreeFileHold::Held::~Held() {
  std::lock_guard lock(held_mutex);
  for (int kept : kept_fds) close(kept);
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
  struct stat named {};
  if (stat(path.c_str(), &named) != 0) return failure(errno);

  std::lock_guard lock(held_mutex);
  if (auto shared = live_hold(file_id(named))) return TreeFileHold(std::move(shared));

  // Opened under the list's lock, so never waiting: a FIFO would wait for
  // a writer.
  bool writable = true;
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    writable = false;
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  }
  if (fd < 0) return failure(errno);
  struct stat opened {};
  // A descriptor that works cannot fail fstat; the name's identity stands in.
  const FileId id = fstat(fd, &opened) == 0 ? file_id(opened) : file_id(named);
  if (id != file_id(named)) {
    // The name was moved to another file between the two looks, and that
    // file may be one this process holds and SQLite has open.
    if (auto shared = live_hold(id)) {
      shared->kept_fds.push_back(fd);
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
    // No hold of this process has the file, so no connection of ours to
    // it depends on the locks this close lets go.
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

int TreeFileHold::descriptor() const { return held_->fd; }

}  // namespace qvl::app
