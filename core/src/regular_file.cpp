// The opener of named files: open without waiting, then a regular-file
// check on what was opened (a check by name first could be raced).
#include "qvl/core/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace qvl::core {

namespace {

class RegularFileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "qvl.core.regular_file"; }
  std::string message(int) const override { return "not a regular file"; }
};

}  // namespace

std::error_code not_a_regular_file() {
  static const RegularFileCategory category;
  return {1, category};
}

std::expected<FileDescriptor, std::error_code> open_regular_file(const std::filesystem::path& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(std::error_code(errno, std::system_category()));
  FileDescriptor file(fd);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return std::unexpected(std::error_code(errno, std::system_category()));
  if (S_ISDIR(st.st_mode)) return std::unexpected(std::error_code(EISDIR, std::system_category()));
  if (!S_ISREG(st.st_mode)) return std::unexpected(not_a_regular_file());
  // Reads of a regular file never wait anyway; cleared so that whoever
  // reads it later sees the descriptor as an ordinary one.
  ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
  return file;
}

}  // namespace qvl::core
