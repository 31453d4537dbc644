// POSIX file handles for the ZIP reader and writer: pread/pwrite loops that
// retry interrupted and partial transfers, and the small write buffer of the
// writer's output.
#include "qvl/zip/file.hpp"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "qvl/core/regular_file.hpp"

namespace qvl::zip {

namespace {

// Wraps a POSIX descriptor in a File and turns failed system calls into std::error_code values
// taken from errno. Opening hands the descriptor to a File, moves pass it on, and close or the
// destructor gives it up. The positioned calls leave the file position alone, while read,
// write_all, seek and position share it. BufferedOutput owns a File and gathers small writes in
// memory; flush must come before into_file, which hands over the file without the bytes still
// buffered.
std::error_code last_error() { return {errno, std::system_category()}; }

// The category of the single error this layer reports on its own.
class FileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "qvl.zip.file"; }
  std::string message(int) const override { return "unexpected end of file"; }
};

// Close-on-exec keeps the descriptor out of programs the process starts. The process umask narrows
// mode 0666, which counts only when the file is created. The returned File owns the descriptor.
[[nodiscard]] std::expected<File, std::error_code> open_with(const std::filesystem::path& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(last_error());
  return File(fd);
}

}  // namespace

// An error_code keeps a pointer to its category and compares it by address, so the one static
// object must serve every call. The value is 1 because 0 would test as no error.
std::error_code unexpected_end_of_file() {
  static const FileCategory category;
  return {1, category};
}

// The source is left with -1, which close() takes as nothing to do, so the descriptor is closed
// once.
File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept {
  // Without this test a self-move would close the descriptor it is meant to keep.
  if (this != &other) {
    (void)close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// A close error is lost here; a caller that must know of it calls close() first, as
// extract_zip_entry does.
File::~File() { (void)close(); }

std::expected<File, std::error_code> File::open_read(const std::filesystem::path& path) {
  auto opened = core::open_regular_file(path);
  if (!opened) return std::unexpected(opened.error());
  return File(opened->release());
}

std::expected<File, std::error_code> File::create(const std::filesystem::path& path) {
  // An existing file is emptied as it is opened.
  return open_with(path, O_WRONLY | O_CREAT | O_TRUNC);
}

std::expected<File, std::error_code> File::create_new(const std::filesystem::path& path) {
  // O_EXCL makes this fail when the path already exists, so nothing is overwritten; the handle can
  // also read back what it wrote.
  return open_with(path, O_RDWR | O_CREAT | O_EXCL);
}

std::expected<std::uint64_t, std::error_code> File::size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return std::unexpected(last_error());
  return static_cast<std::uint64_t>(st.st_size);
}

std::expected<void, std::error_code> File::read_exact_at(std::uint64_t offset, std::span<std::uint8_t> out) const {
  while (!out.empty()) {
    auto n = read_at(offset, out);
    if (!n) {
      // read_at makes a single attempt and reports an interruption, so the retry belongs here.
      if (n.error() == std::errc::interrupted) continue;
      return std::unexpected(n.error());
    }
    if (*n == 0) return std::unexpected(unexpected_end_of_file());
    // A short read moves both ends: with 100 bytes wanted at offset 1000 and 60 received, the next
    // round asks for 40 at 1060.
    offset += *n;
    out = out.subspan(*n);
  }
  return {};
}

std::expected<std::size_t, std::error_code> File::read_at(std::uint64_t offset, std::span<std::uint8_t> out) const {
  // An offset beyond what off_t holds lies past the end of any file.
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) return 0;
  const ssize_t n = ::pread(fd_, out.data(), out.size(), static_cast<off_t>(offset));
  if (n < 0) return std::unexpected(last_error());
  return static_cast<std::size_t>(n);
}

std::expected<std::size_t, std::error_code> File::read(std::span<std::uint8_t> out) {
  const ssize_t n = ::read(fd_, out.data(), out.size());
  if (n < 0) return std::unexpected(last_error());
  return static_cast<std::size_t>(n);
}

std::expected<void, std::error_code> File::write_all(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    // After a failure in a later round, the bytes of earlier rounds are already in the file.
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

std::expected<void, std::error_code> File::write_all_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    offset += static_cast<std::uint64_t>(n);
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

std::expected<std::uint64_t, std::error_code> File::position() const {
  const off_t at = ::lseek(fd_, 0, SEEK_CUR);
  if (at < 0) return std::unexpected(last_error());
  return static_cast<std::uint64_t>(at);
}

std::expected<void, std::error_code> File::seek(std::uint64_t offset) {
  // A larger offset would turn negative in the cast to off_t. read_at treats the same range as end
  // of file, but a position there cannot be set.
  if (offset > static_cast<std::uint64_t>(INT64_MAX))
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return std::unexpected(last_error());
  return {};
}

std::expected<void, std::error_code> File::sync() {
  int rc;
  do {
    rc = ::fsync(fd_);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return std::unexpected(last_error());
  return {};
}

// Closing twice succeeds. The descriptor is cleared before the result is known, so a failed close
// is never repeated on a number the system may have reused.
std::expected<void, std::error_code> File::close() {
  if (fd_ < 0) return {};
  // close(2) is not retried on EINTR: on Linux the descriptor is gone either way.
  const int rc = ::close(std::exchange(fd_, -1));
  if (rc != 0) return std::unexpected(last_error());
  return {};
}

BufferedOutput::BufferedOutput(File file) : file_(std::move(file)) { buffer_.reserve(capacity); }

std::expected<void, std::error_code> BufferedOutput::write(std::span<const std::uint8_t> bytes) {
  // A write that fills the buffer exactly stays in it until the next write or flush.
  if (buffer_.size() + bytes.size() <= capacity) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return {};
  }
  // Older bytes must reach the file before these, or the output would be out of order.
  if (auto r = flush(); !r) return r;
  // Large writes go straight through rather than being cut into buffer loads.
  if (bytes.size() >= capacity) return file_.write_all(bytes);
  // The buffer is empty now and the bytes are fewer than its capacity, so they fit.
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  return {};
}

std::expected<void, std::error_code> BufferedOutput::flush() {
  if (buffer_.empty()) return {};
  auto r = file_.write_all(buffer_);
  // A failed write leaves the file in an unknown state; the caller abandons
  // the output, so the buffered bytes are dropped rather than retried.
  buffer_.clear();
  return r;
}

File BufferedOutput::into_file() && { return std::move(file_); }

}  // namespace qvl::zip
