// The file handles the ZIP reader and writer work on: an owned descriptor
// with positioned reads (the reader keeps no shared file position), and the
// buffered, repositionable output the writer streams into. Failures are the
// system's own error codes; a read that meets the end of the file early is
// the one error of our own ("unexpected end of file").
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

namespace qvl::zip {

//! The error of a read that found the end of the file before the bytes it
//! needed; its message is "unexpected end of file".
std::error_code unexpected_end_of_file();

//! An open file descriptor, closed when the handle is dropped. Move-only.
class File {
 public:
  File() = default;
  //! Takes ownership of an open descriptor.
  explicit File(int fd) noexcept : fd_(fd) {}
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  //! Opens an existing regular file for reading, without waiting on it
  //! (see qvl/core/regular_file.hpp): a FIFO or device fails at once with
  //! "not a regular file"; the system error on any other failure.
  [[nodiscard]] static std::expected<File, std::error_code> open_read(const std::filesystem::path& path);
  //! Creates the file for writing, or truncates an existing one; the system
  //! error on failure.
  [[nodiscard]] static std::expected<File, std::error_code> create(const std::filesystem::path& path);
  //! Creates a new file for reading and writing and fails when the name
  //! exists; the system error on failure.
  [[nodiscard]] static std::expected<File, std::error_code> create_new(const std::filesystem::path& path);

  //! Whether a descriptor is held.
  bool is_open() const { return fd_ >= 0; }
  //! The descriptor, still owned by this handle.
  int fd() const { return fd_; }

  //! The file's length from its metadata; the system error on failure.
  [[nodiscard]] std::expected<std::uint64_t, std::error_code> size() const;
  //! Fills `out` from the file at `offset`, retrying interrupted and partial
  //! reads. A read that returns no bytes fails with unexpected_end_of_file().
  [[nodiscard]] std::expected<void, std::error_code> read_exact_at(std::uint64_t offset,
                                                                   std::span<std::uint8_t> out) const;
  //! One read of at most `out.size()` bytes at `offset`: the count read (0 at
  //! the end of the file), or the system error (interruptions included).
  [[nodiscard]] std::expected<std::size_t, std::error_code> read_at(std::uint64_t offset,
                                                                    std::span<std::uint8_t> out) const;
  //! One read of at most `out.size()` bytes at the file position, which it
  //! advances: the count read (0 at the end), or the system error.
  [[nodiscard]] std::expected<std::size_t, std::error_code> read(std::span<std::uint8_t> out);
  //! Writes all bytes at the file position; the system error on failure.
  [[nodiscard]] std::expected<void, std::error_code> write_all(std::span<const std::uint8_t> bytes);
  //! Writes all bytes at `offset` without moving the file position; the
  //! system error on failure.
  [[nodiscard]] std::expected<void, std::error_code> write_all_at(std::uint64_t offset,
                                                                  std::span<const std::uint8_t> bytes);
  //! The file position; the system error on failure.
  [[nodiscard]] std::expected<std::uint64_t, std::error_code> position() const;
  //! Moves the file position to `offset` from the start; the system error on failure.
  [[nodiscard]] std::expected<void, std::error_code> seek(std::uint64_t offset);
  //! Forces the file's data and metadata to the disk; the system error on failure.
  [[nodiscard]] std::expected<void, std::error_code> sync();
  //! Closes the descriptor now; the system error of close(2) on failure.
  [[nodiscard]] std::expected<void, std::error_code> close();

 private:
  int fd_ = -1;  //!< owned descriptor, -1 when none
};

//! Writes through an 8,192-byte buffer into a file that can be repositioned;
//! the ZIP writer's output.
class BufferedOutput {
 public:
  //! The buffer size.
  static constexpr std::size_t capacity = 8192;

  //! Buffers writes into the file, starting at its current position.
  explicit BufferedOutput(File file);

  //! Appends bytes, writing the buffer out whenever it fills; the system
  //! error on failure.
  [[nodiscard]] std::expected<void, std::error_code> write(std::span<const std::uint8_t> bytes);
  //! Writes the buffered bytes to the file; the system error on failure.
  [[nodiscard]] std::expected<void, std::error_code> flush();
  //! The file underneath. Its position lags behind by the buffered bytes
  //! until flush().
  File& file() { return file_; }
  //! Gives up the file; buffered bytes not yet flushed are dropped.
  File into_file() &&;

 private:
  File file_;                         //!< the output file
  std::vector<std::uint8_t> buffer_;  //!< bytes not yet written, at most `capacity`
};

}  // namespace qvl::zip
