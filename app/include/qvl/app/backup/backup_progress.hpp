// How far a backup run has come, for whoever shows it: the phases of a
// run, and the reports of a part of a phase.
#pragma once

#include <cstdint>
#include <functional>

namespace qvl::app::backup {

//! What a backup run is doing, in the order the phases come.
enum class BackupPhase {
  CheckingTree,            //!< the tree's integrity and foreign-key checks
  CopyingTree,             //!< VACUUM INTO the snapshot
  Compressing,             //!< deflating the snapshot into "tree.db"
  AddingMedia,             //!< adding the media files
  CheckingBackup,          //!< reading the written archive back
  CheckingEarlierBackups,  //!< verifying the tree's automatic backups before the oldest are removed
};

//! Hears how far a backup run has come: the phase it is in and the done
//! part of that phase, from 0 to 1, never less than the last report of the
//! same phase; each phase that runs ends with 1. Called on the thread that
//! runs the backup. Nobody listens when it is empty, and nothing is then
//! measured.
using BackupProgress = std::function<void(BackupPhase phase, double done)>;

//! Hears the done part of some work, from 0 to 1.
using PartProgress = std::function<void(double done)>;

//! The reports of one phase, as its steps give them; empty when nobody
//! listens.
PartProgress phase_progress(const BackupProgress& progress, BackupPhase phase);

//! The reports of a step that is the part from `from` to `to` of the work
//! `whole` hears of; empty when `whole` is.
PartProgress progress_part(const PartProgress& whole, double from, double to);

//! Tells `part` that `done` of `total` bytes are through (at most all of
//! them); nothing when nobody listens or there are no bytes.
void report_bytes(const PartProgress& part, std::uint64_t done, std::uint64_t total);

}  // namespace qvl::app::backup
