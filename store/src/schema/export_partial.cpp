// Creating held partial export files and sweeping the stale ones.
//
// The lock is a BSD flock, not a POSIX record lock: SQLite, which builds a
// tree copy in the partial file, uses record locks of its own, and the two
// kinds do not meet on Linux. A new file is created under its final partial
// name and only then locked, so a sweep may find it unlocked in between; the
// creator sees that its name no longer leads to its file and starts over.
//
// This process's own held files are known by device and inode, so its
// sweeps pass them over without opening them: SQLite may have one open (a
// copy being built), and closing a descriptor of it would drop SQLite's
// locks.
#include "qvl/store/schema/export_partial.hpp"

#include <array>
#include <cerrno>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "qvl/core/file_descriptor.hpp"
#include "qvl/store/schema/save_copy.hpp"

namespace qvl::store {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view partial_prefix = ".quorvel-export-";
constexpr std::string_view partial_suffix = ".partial";
constexpr std::size_t uuid_length = 36;
// The files SQLite may leave beside a database it had open.
constexpr std::array<std::string_view, 3> sqlite_companions = {"-journal", "-wal", "-shm"};

bool is_partial_name(std::string_view name) {
  return name.size() == partial_prefix.size() + uuid_length + partial_suffix.size() &&
         name.starts_with(partial_prefix) && name.ends_with(partial_suffix);
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The files this process holds, by device and inode.
using FileId = std::pair<dev_t, ino_t>;
std::mutex held_mutex;
std::set<FileId>& held_here() {
  static std::set<FileId> files;
  return files;
}

std::optional<FileId> id_of(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

bool held_by_this_process(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  std::lock_guard lock(held_mutex);
  return held_here().contains({st.st_dev, st.st_ino});
}

}  // namespace

bool still_named(const fs::path& path, int fd) {
  struct stat opened {
  }, named{};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && same_file(opened, named);
}

bool remove_if_unheld(const fs::path& path) {
  if (held_by_this_process(path)) return false;
  core::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return false;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
  if (!still_named(path, fd.get()) || ::unlink(path.c_str()) != 0) return false;
  for (std::string_view companion : sqlite_companions) {
    const fs::path beside = path.string() + std::string(companion);
    struct stat companion_st {};
    if (::lstat(beside.c_str(), &companion_st) == 0 && S_ISREG(companion_st.st_mode)) ::unlink(beside.c_str());
  }
  return true;
}

HeldPartial::HeldPartial(fs::path path, int fd, StagingEntry entry) noexcept
    : path_(std::move(path)), fd_(fd), entry_(std::move(entry)) {
  if (auto id = id_of(fd_)) {
    std::lock_guard lock(held_mutex);
    held_here().insert(*id);
  }
}

HeldPartial::HeldPartial(HeldPartial&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), entry_(std::move(other.entry_)) {}

HeldPartial::~HeldPartial() {
  if (fd_ < 0) return;
  if (auto id = id_of(fd_)) {
    std::lock_guard lock(held_mutex);
    held_here().erase(*id);
  }
  ::close(fd_);
}

std::expected<HeldPartial, int> create_held_file(const fs::path& path, mode_t mode) {
  // Noted before the file exists, so no byte of it is ever unrecorded.
  StagingEntry entry = StagingEntry::begin(path);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return std::unexpected(errno);
  HeldPartial held(path, fd, std::move(entry));
  if (::flock(fd, LOCK_EX) != 0) return std::unexpected(errno);
  if (!still_named(held.path(), fd)) return std::unexpected(EAGAIN);
  return held;
}

std::expected<HeldPartial, StoreError> create_export_partial(const fs::path& destination, std::string_view context,
                                                             mode_t mode) {
  // Each round loses only to a sweep that ran between two system calls.
  constexpr int attempts = 8;
  for (int attempt = 0;; ++attempt) {
    auto path = export_temp_path(destination);
    if (!path) return std::unexpected(path.error());
    auto held = create_held_file(*path, mode);
    if (held) return std::move(*held);
    if (held.error() != EAGAIN) return std::unexpected(StoreError::os_error(context, held.error()));
    if (attempt + 1 == attempts) return std::unexpected(StoreError::os_error(context, EAGAIN));
  }
}

std::size_t sweep_stale_export_partials(const fs::path& folder) {
  std::size_t removed = 0;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  for (auto end = fs::directory_iterator(); !error && entries != end; entries.increment(error)) {
    const std::string name = entries->path().filename().string();
    if (is_partial_name(name) && remove_if_unheld(entries->path())) ++removed;
  }
  return removed;
}

}  // namespace qvl::store
