// One automatic backup once the policy found it due: the tree's backup
// folder, a file name that overwrites nothing, the verified archive published
// under it, then the tree's old automatic backups beyond the number to keep
// removed. Also the listing of a tree's automatic backups, each verified,
// which the pruning and the backup status use. Automatic backups are told
// apart by their file name (the tree's stem, "_AutoBackup_", the UTC time)
// and by their manifest, which must name the tree's identifier.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/app/app_data/records.hpp"
#include "qvl/app/backup/backup_prefs.hpp"
#include "qvl/app/backup/create.hpp"

namespace qvl::store {
class TreeDocument;
}

namespace qvl::app::backup {

//! The most names tried for one second.
inline constexpr unsigned max_backup_sequence = 50;

//! The tree's automatic-backup folder: the preference's folder joined with
//! the tree's stem, or "backups" beside the tree. Creates nothing.
std::filesystem::path resolve_backup_folder(const std::filesystem::path& tree_path, const BackupPrefs& prefs);

//! The tree file's name without its last extension, made a safe file name
//! and trimmed of blanks and dots; "Tree" when nothing is left.
std::string backup_name_stem(const std::filesystem::path& tree_path);

//! "<stem>_AutoBackup_YYYYMMDD-HHMMSS[-n].qvlb" for `now` in UTC; the
//! suffix only for n of 2 or more.
std::string automatic_backup_name(std::string_view stem, std::uint64_t now, unsigned n);

//! A recognised automatic backup name: its time text and sequence number.
struct AutomaticBackupName {
  std::string time;  //!< "YYYYMMDD-HHMMSS", the digits not tested as a date
  unsigned n = 1;    //!< 1 without a suffix, else 2 to 9999

  bool operator==(const AutomaticBackupName&) const = default;
};

//! Recognises `<stem>_AutoBackup_<8 digits>-<6 digits>[-n].qvlb` (or
//! ".vtlob"); nothing for any other name.
std::optional<AutomaticBackupName> parse_automatic_backup_name(std::string_view stem, std::string_view name);

//! A file that could not be read or verified, and why.
struct PathProblem {
  std::string path;    //!< the file
  std::string reason;  //!< the failure's text

  bool operator==(const PathProblem&) const = default;
};

//! A backup the listing could not vouch for.
struct UnverifiedBackup {
  PathProblem problem;   //!< the file and why
  bool damaged = false;  //!< no valid backup at all, so not worth checking again until it changes

  bool operator==(const UnverifiedBackup&) const = default;
};

//! The tree's automatic backups, newest first.
struct AutomaticBackupListing {
  std::vector<std::filesystem::path> backups;  //!< verified and owned by the tree
  std::vector<UnverifiedBackup> unverified;    //!< could not be read or verified, or damaged; kept
};

//! Lists and verifies the tree's automatic backups in `folder`; with no
//! tree identifier both lists are empty. A damaged archive carrying the
//! tree's name is listed as unverified, so the user learns of it; pruning
//! neither removes it nor warns about it again. Verified outcomes are cached
//! per path and file digest for the process. Never fails. `done`, when
//! given, hears the part of the archives read and verified.
AutomaticBackupListing list_automatic_backups(const std::filesystem::path& folder,
                                              const std::filesystem::path& tree_path,
                                              const std::optional<std::string>& tree_id, const PartProgress& done = {});

//! What pruning removed and what it could not do.
struct PruneResult {
  std::vector<std::string> removed;    //!< removed paths, newest first
  std::optional<std::string> warning;  //!< failed removals and unverified backups
};

//! Keeps the newest `keep` verified backups (at least 1) and `just_written`,
//! removes the other verified ones; unverified ones are never removed.
//! `done` hears the listing's progress.
PruneResult prune_automatic_backups(const std::filesystem::path& folder, const std::filesystem::path& tree_path,
                                    const std::optional<std::string>& tree_id, std::uint64_t keep,
                                    const std::filesystem::path& just_written, const PartProgress& done = {});

//! Runs one automatic backup for `reason` at time `now` and gives its
//! record; every failure is in the record. The caller holds the tree's lock.
//! `progress` hears every phase of the run, the listing of the earlier
//! backups last.
app_data::BackupRecord run_automatic_backup(store::TreeDocument& tree, const std::filesystem::path& tree_path,
                                            const BackupPrefs& prefs, std::string_view reason, std::uint64_t now,
                                            const BackupFaults& faults = {}, const BackupProgress& progress = {});

}  // namespace qvl::app::backup
