// The automatic-backup preferences, read afresh from the user preferences
// ("backup.*" keys) at every tick. A stored value of the wrong JSON kind is
// passed over and the default used; numbers are clamped to their ranges.
#pragma once

#include <cstdint>
#include <string>

#include "qvl/app/app_data/records.hpp"

namespace qvl::json {
class Writer;
}

namespace qvl::app::backup {

//! The automatic-backup preferences in force.
struct BackupPrefs {
  bool enabled = true;                 //!< "backup.auto"
  bool on_close = true;                //!< "backup.onClose"
  std::uint64_t interval_minutes = 0;  //!< "backup.intervalMinutes", 0 (off) to 1440
  std::uint64_t after_edits = 0;       //!< "backup.afterEdits", 0 (off) to 100000
  std::uint64_t keep = 5;              //!< "backup.keep", 1 to 100
  std::string folder;                  //!< "backup.folder", trimmed; empty: beside the tree
  bool include_media = false;          //!< "backup.includeMedia"

  bool operator==(const BackupPrefs&) const = default;
};

//! The preferences from the user preferences; never fails.
BackupPrefs read_backup_prefs(const app_data::UserPreferences& preferences);

//! Writes the preferences as a JSON object, members in declaration order.
void write_json(json::Writer& writer, const BackupPrefs& prefs);

}  // namespace qvl::app::backup
