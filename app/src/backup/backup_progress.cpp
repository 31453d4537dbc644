// The progress of a backup's phases and of their parts.
#include "qvl/app/backup/backup_progress.hpp"

#include <algorithm>

namespace qvl::app::backup {

// Narrows a backup's progress callback to one phase and then to parts of it, passing an empty
// callback through as empty.
PartProgress phase_progress(const BackupProgress& progress, BackupPhase phase) {
  if (!progress) return {};
  return [progress, phase](double done) { progress(phase, done); };
}

// Half of a part running from 0.5 to 0.75 reports 0.625.
PartProgress progress_part(const PartProgress& whole, double from, double to) {
  if (!whole) return {};
  return [whole, from, to](double done) { whole(from + done * (to - from)); };
}

// A zero total reports nothing, which avoids dividing by zero; a file that grew stays at 1.
void report_bytes(const PartProgress& part, std::uint64_t done, std::uint64_t total) {
  if (part && total != 0) part(static_cast<double>(std::min(done, total)) / static_cast<double>(total));
}

}  // namespace qvl::app::backup
