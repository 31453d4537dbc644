// The owned POSIX file descriptor of the code that works on raw descriptors
// (the media walk and copy, the source reader): closed when dropped, so every
// early return of those functions lets go of what it opened.
#pragma once

#include <unistd.h>

namespace qvl::core {

//! One open descriptor, or -1 when the open failed; closed when dropped.
class FileDescriptor {
 public:
  //! Takes ownership of the descriptor; a negative one is held but never
  //! closed, so the result of a failed open can be passed straight in.
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }

  //! The descriptor, still owned by this holder.
  int get() const noexcept { return fd_; }
  //! The descriptor, no longer owned by this holder.
  int release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

}  // namespace qvl::core
