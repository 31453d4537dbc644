// The progress of the one download in progress and the rule that thins out
// its events: one when the length first becomes known, one per whole
// percent, one at the end, or one per 256 KiB when no length is announced,
// so a fast download does not flood the windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "qvl/app/updates/update_progress.hpp"

namespace qvl::app::updates {

//! The record a download starts with: phase "downloading", nothing received.
UpdateProgress downloading_progress(std::string version);
//! The record of the second phase: phase "installing", nothing counted.
UpdateProgress installing_progress(std::string version);

class UpdateDownloadState {
 public:
  explicit UpdateDownloadState(std::string version) : progress_(downloading_progress(std::move(version))) {}

  //! Counts a chunk (saturating) with the announced length (0 counts as
  //! none); true when "update-progress" is due for the new record.
  bool apply_chunk(std::uint64_t length, std::optional<std::uint64_t> announced);
  //! The current record.
  const UpdateProgress& progress() const { return progress_; }

 private:
  UpdateProgress progress_;         //!< the current record
  std::uint64_t last_emitted_ = 0;  //!< received when the last event was due
};

}  // namespace qvl::app::updates
