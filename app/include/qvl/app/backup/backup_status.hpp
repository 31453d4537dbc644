// What the backup status of a window's tree reports: the preferences in
// force, the automatic-backup folder, the last attempts and the tree's
// automatic backups, verified or not. Its JSON form is the answer of the
// `backup_status` command.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "qvl/app/app_data/records.hpp"
#include "qvl/app/backup/auto_backup.hpp"
#include "qvl/app/backup/backup_prefs.hpp"

namespace qvl::json {
class Writer;
}

namespace qvl::app::backup {

//! The backup status of one tree.
struct BackupStatus {
  BackupPrefs prefs;                                   //!< the preferences in force
  std::string folder;                                  //!< the automatic-backup folder, existing or not
  std::optional<app_data::BackupRecord> last;          //!< the latest attempt
  std::optional<app_data::BackupRecord> last_success;  //!< the latest successful attempt
  std::vector<std::string> auto_backups;               //!< verified automatic backups, newest first
  std::vector<PathProblem> unverified_backups;         //!< those that could not be read or verified
};

//! Writes a file problem as {"path","reason"}.
void write_json(json::Writer& writer, const PathProblem& problem);
//! Writes the status, members in declaration order, absent records as null.
void write_json(json::Writer& writer, const BackupStatus& status);

//! The compact JSON of the status.
std::string encode_backup_status_result(const BackupStatus& status);

}  // namespace qvl::app::backup
