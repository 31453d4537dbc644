// The progress of a running software update as every window follows it:
// one process-wide record of the last reported progress, replaced by the
// update flow at each step and read by a window that opens its progress
// panel late. Never written to disk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qvl::json {
class Writer;
}

namespace qvl::app::host {
class Host;
}

namespace qvl::app::updates {

//! The state of one running update.
struct UpdateProgress {
  std::string version;                 //!< the version being installed
  std::string phase;                   //!< "downloading" or "installing"
  std::uint64_t received = 0;          //!< installer bytes received so far
  std::optional<std::uint64_t> total;  //!< the announced non-zero length, when known

  bool operator==(const UpdateProgress&) const = default;
};

//! {version, phase, received, total}; an unknown total as null.
void write_json(json::Writer& writer, const UpdateProgress& progress);

//! A copy of the last stored progress; none before any update, after a
//! failed one, or when the record's lock is poisoned.
std::optional<UpdateProgress> last_update_progress();

//! Replaces the stored progress (empties it when absent), then sends
//! "update-progress" with it (null when absent) to every window.
void store_update_progress(host::Host& host, const std::optional<UpdateProgress>& progress);

}  // namespace qvl::app::updates
