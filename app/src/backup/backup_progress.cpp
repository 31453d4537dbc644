// The progress of a backup's phases and of their parts.
#include "qvl/app/backup/backup_progress.hpp"

namespace qvl::app::backup {

PartProgress phase_progress(const BackupProgress& progress, BackupPhase phase) {
  if (!progress) return {};
  return [progress, phase](double done) { progress(phase, done); };
}

PartProgress progress_part(const PartProgress& whole, double from, double to) {
  if (!whole) return {};
  return [whole, from, to](double done) { whole(from + done * (to - from)); };
}

}  // namespace qvl::app::backup
