// Creating folders private to the user, one component at a time, so that
// no folder on the way is made with the umask's wider mode.
#include "qvl/core/private_folders.hpp"

#include <sys/stat.h>

#include <cerrno>

namespace qvl::core {

namespace fs = std::filesystem;

std::error_code create_private_folders(const fs::path& folder) {
  fs::path made;
  for (const fs::path& part : folder) {
    made /= part;
    if (::mkdir(made.c_str(), 0700) == 0 || errno == EEXIST) continue;
    return {errno, std::generic_category()};
  }
  // What is there under the last name must be a folder.
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return {errno, std::generic_category()};
  if (!S_ISDIR(info.st_mode)) return std::make_error_code(std::errc::not_a_directory);
  return {};
}

}  // namespace qvl::core
