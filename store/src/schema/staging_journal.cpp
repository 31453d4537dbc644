// The staging journal's entries and their sweep.
//
// An entry is a list of records, each a kind letter and a path, both ended
// by a NUL byte (a path holds any byte but NUL): 'S' the staged file, 'T'
// its target, 'C' a copy of the run, 'F' a copy taken back. Every record
// is flushed to disk before the file it names gets its first byte; a record
// cut short by a crash lacks its last NUL and is not read.
//
// An entry is created under its final name and only then locked, so a
// sweep may find it empty and unlocked in between and remove it; the
// writer sees that its name no longer leads to its file and starts over,
// as the held partial files do.
#include "qvl/store/schema/staging_journal.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "qvl/core/file_descriptor.hpp"
#include "qvl/store/db/uuid.hpp"
#include "qvl/store/schema/export_partial.hpp"

namespace qvl::store {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view entry_suffix = ".entry";
constexpr std::array<std::string_view, 3> sqlite_companions = {"-journal", "-wal", "-shm"};

// The journal's folder, set at start and read by every writer.
std::mutex folder_mutex;
fs::path& folder_setting() {
  static fs::path folder;
  return folder;
}

fs::path journal_folder() {
  std::lock_guard lock(folder_mutex);
  return folder_setting();
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

void sync_folder(const fs::path& folder) {
  core::FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

bool is_regular(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool something_at(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// What one entry names.
struct EntryRecords {
  fs::path staged;            // the staged file
  fs::path target;            // where it was to be published
  std::set<fs::path> copies;  // the run's copies, those taken back left out
};

EntryRecords read_records(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  EntryRecords records;
  std::size_t at = 0;
  for (;;) {
    const std::size_t kind_end = text.find('\0', at);
    if (kind_end == std::string::npos) break;
    const std::size_t path_end = text.find('\0', kind_end + 1);
    if (path_end == std::string::npos) break;
    const std::string_view kind(text.data() + at, kind_end - at);
    const fs::path path(text.substr(kind_end + 1, path_end - kind_end - 1));
    at = path_end + 1;
    if (path.empty()) continue;
    if (kind == "S")
      records.staged = path;
    else if (kind == "T")
      records.target = path;
    else if (kind == "C")
      records.copies.insert(path);
    else if (kind == "F")
      records.copies.erase(path);
  }
  return records;
}

// Removes what a dead writer's entry names; false when the staged file is
// still held by a writer (the entry is then kept).
bool sweep_records(const EntryRecords& records, std::vector<fs::path>& removed) {
  if (!records.staged.empty()) {
    if (remove_if_unheld(records.staged)) {
      removed.push_back(records.staged);
    } else if (something_at(records.staged)) {
      return false;
    } else {
      // The staged name went first (published or removed); what SQLite kept
      // beside it has no owner left.
      for (std::string_view companion : sqlite_companions) {
        const fs::path beside = records.staged.string() + std::string(companion);
        if (is_regular(beside) && ::unlink(beside.c_str()) == 0) removed.push_back(beside);
      }
    }
  }
  // Once the target is there, the copies are the published tree's own.
  if (!records.target.empty() && something_at(records.target)) return true;
  for (const fs::path& copy : records.copies)
    if (is_regular(copy) && ::unlink(copy.c_str()) == 0) removed.push_back(copy);
  return true;
}

}  // namespace

void record_staging_in(const fs::path& folder) {
  std::lock_guard lock(folder_mutex);
  folder_setting() = folder;
}

StagingEntry StagingEntry::begin(const fs::path& staged) {
  const fs::path folder = journal_folder();
  if (folder.empty()) return {};
  std::error_code error;
  const fs::path absolute = fs::absolute(staged, error);
  if (error) return {};
  // Each round loses only to a sweep that ran between two system calls.
  constexpr int attempts = 8;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    auto token = new_uuid_v4();
    if (!token) return {};
    const fs::path path = folder / (*token + std::string(entry_suffix));
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return {};
    StagingEntry entry;
    entry.entry_ = path;
    entry.fd_ = fd;
    if (::flock(entry.fd_, LOCK_EX) != 0) return {};
    if (!still_named(entry.entry_, entry.fd_)) {
      entry.entry_.clear();
      continue;
    }
    if (!entry.append('S', absolute)) return {};
    sync_folder(folder);
    return entry;
  }
  return {};
}

StagingEntry::StagingEntry(StagingEntry&& other) noexcept
    : entry_(std::move(other.entry_)), fd_(std::exchange(other.fd_, -1)) {
  other.entry_.clear();
}

// The name goes before the lock: a sweep never finds the entry unheld.
StagingEntry::~StagingEntry() {
  if (!entry_.empty()) ::unlink(entry_.c_str());
  if (fd_ >= 0) ::close(fd_);
}

void StagingEntry::record_target(const fs::path& target) { (void)append('T', target); }

void StagingEntry::record_copy(const fs::path& copy) { (void)append('C', copy); }

void StagingEntry::forget_copy(const fs::path& copy) { (void)append('F', copy); }

bool StagingEntry::append(char kind, const fs::path& path) {
  if (fd_ < 0 || entry_.empty()) return false;
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return false;
  std::string record{kind, '\0'};
  record += absolute.native();
  record += '\0';
  return write_all(fd_, record) && ::fdatasync(fd_) == 0;
}

std::vector<fs::path> sweep_staging_journal(const fs::path& folder) {
  std::vector<fs::path> removed;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  for (auto end = fs::directory_iterator(); !error && entries != end; entries.increment(error)) {
    const fs::path path = entries->path();
    if (!path.filename().native().ends_with(entry_suffix) || !is_regular(path)) continue;
    core::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) continue;
    // A live writer holds its entry.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !still_named(path, fd.get())) continue;
    if (sweep_records(read_records(fd.get()), removed)) ::unlink(path.c_str());
  }
  return removed;
}

}  // namespace qvl::store
