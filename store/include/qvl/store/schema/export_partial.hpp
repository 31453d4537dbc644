// The partial files of the exports (".quorvel-export-" + UUID + ".partial"
// beside the destination) and the sweep that removes the ones an
// interrupted run left behind. A running export holds an exclusive flock on
// its partial file for as long as it writes it, so a sweep can tell a
// leftover (no holder) from a file still being written (held).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string_view>
#include <utility>

#include "qvl/store/db/store_error.hpp"
#include "qvl/store/schema/staging_journal.hpp"

namespace qvl::store {

//! A partial export file, created new and locked until this object goes
//! away, and noted in the staging journal meanwhile. Whoever uses the file
//! through SQLite must close that connection before this object: closing
//! any descriptor of a file drops the POSIX locks the process holds on it.
//! For the same reason the sweeps of this process never open a file one of
//! these holds.
class HeldPartial {
 public:
  HeldPartial(std::filesystem::path path, int fd, StagingEntry entry) noexcept;
  HeldPartial(HeldPartial&& other) noexcept;
  HeldPartial& operator=(HeldPartial&&) = delete;
  HeldPartial(const HeldPartial&) = delete;
  HeldPartial& operator=(const HeldPartial&) = delete;
  ~HeldPartial();

  //! The partial file's path (absolute when the destination was).
  const std::filesystem::path& path() const noexcept { return path_; }
  //! The descriptor, open for reading and writing, holding the lock.
  int fd() const noexcept { return fd_; }
  //! The file's entry in the staging journal, for the target and the copies
  //! of the run.
  StagingEntry& journal() noexcept { return entry_; }

 private:
  std::filesystem::path path_;  //!< where the partial file is
  int fd_;                      //!< open descriptor holding the flock
  StagingEntry entry_;          //!< the journal's note of the file
};

//! Whether `path` still names the file open as `fd` (the same device and
//! inode; a link at `path` is not followed).
bool still_named(const std::filesystem::path& path, int fd);

//! Creates `path` new and empty with `mode` (before the umask) and locks
//! it. Fails with the errno of the failure: EEXIST when the name exists,
//! EAGAIN when a sweep removed the new file before it was locked.
[[nodiscard]] std::expected<HeldPartial, int> create_held_file(const std::filesystem::path& path, mode_t mode);

//! Removes `path` and the SQLite files beside it ("-journal", "-wal",
//! "-shm") when it is a regular file that nobody holds; the lock is kept
//! until the name is gone, so no run can take the file meanwhile. A file
//! this process holds is passed over without being opened. Gives whether
//! it removed the file.
bool remove_if_unheld(const std::filesystem::path& path);

//! Creates and locks a new, empty partial file beside `destination` (the
//! name of export_temp_path) with `mode`: 0644 for what the user shares, so
//! the umask decides, 0600 for a tree copy. When a sweep removed the new
//! file before it was locked, another name is tried. Fails with `context`
//! followed by the system error text when the file cannot be created, or
//! with the UUID failure when no random name can be had.
[[nodiscard]] std::expected<HeldPartial, StoreError> create_export_partial(const std::filesystem::path& destination,
                                                                           std::string_view context,
                                                                           mode_t mode = 0644);

//! Removes from `folder` every partial export file that no running export
//! holds: regular files named exactly ".quorvel-export-" + a 36-character
//! UUID + ".partial", with the "-journal", "-wal" and "-shm" files SQLite
//! left beside them. Links, folders and other names are left alone. Never
//! fails; answers how many partial files it removed.
std::size_t sweep_stale_export_partials(const std::filesystem::path& folder);

}  // namespace qvl::store
