// The folder write test.
#include "qvl/app/shell/folder_write_test.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "qvl/app/backup/temp_files.hpp"
#include "qvl/store/db/uuid.hpp"

namespace qvl::app {

// Learns whether a file can be saved in its folder by creating an empty probe file there and
// removing it. Missing folders on the way are made first and stay, even when the probe then fails.
std::expected<void, std::string> ensure_folder_writable(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  // A bare name such as "tree.qvl" has no parent part and passes untested.
  if (folder.empty()) return {};

  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    return std::unexpected(
        fmt::format("Cannot create {}: {}", backup::path_text(folder), backup::system_error_text(error)));
  }

  auto uuid = store::new_uuid_v4();
  if (!uuid)
    return std::unexpected(fmt::format("Cannot save in {}: {}", backup::path_text(folder), uuid.error().text()));
  const std::filesystem::path probe = folder / (".quorvel-write-test-" + *uuid);
  // O_EXCL fails on a name already there, so the unlink below removes only what this call created.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    const std::error_code open_error(errno, std::generic_category());
    return std::unexpected(
        fmt::format("Cannot save in {}: {}", backup::path_text(folder), backup::system_error_text(open_error)));
  }
  ::close(fd);
  // A probe that cannot be removed does not make the folder unwritable.
  (void)::unlink(probe.c_str());
  return {};
}

}  // namespace qvl::app
