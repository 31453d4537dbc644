// Raising the descriptor limit and sharing it out.
#include "qvl/app/host/descriptor_limit.hpp"

#include <sys/resource.h>

#include <algorithm>

namespace qvl::app::host {

namespace {

// Descriptors kept for everything but connections: trees with their
// companions, media, backups, exports, pipes, the program's own.
constexpr std::uint64_t reserved_for_files = 256;
// However tight the limit, a few connections are always taken.
constexpr std::size_t fewest_waiting = 16;

}  // namespace

std::uint64_t raise_descriptor_limit() {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return 0;
  if (files.rlim_cur < files.rlim_max && files.rlim_max != RLIM_INFINITY) {
    rlimit raised = files;
    raised.rlim_cur = files.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
  }
  return files.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<std::uint64_t>(files.rlim_cur);
}

std::size_t waiting_connections_within(std::uint64_t limit, std::size_t workers) {
  const std::uint64_t taken = reserved_for_files + workers;
  if (limit <= taken + fewest_waiting) return fewest_waiting;
  return static_cast<std::size_t>(std::min<std::uint64_t>(limit - taken, SIZE_MAX));
}

}  // namespace qvl::app::host
