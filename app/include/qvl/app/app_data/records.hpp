// The records of the app-data files (recent trees, launch preferences,
// backup status) with their JSON writers and readers. The files use the
// pretty layout, command results the compact one; the readers accept any
// well-formed JSON of the records' shapes, objects or arrays by position.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/json/value.hpp"

namespace qvl::json {
class Writer;
}

namespace qvl::app::app_data {

//! Whole seconds since 1970-01-01 UTC from the system clock; 0 for a clock
//! set before 1970.
std::uint64_t unix_now();

//! One entry of the recent-tree list.
struct RecentTree {
  std::string path;                        //!< full path of the tree file
  std::string name;                        //!< the tree's name when opened
  std::optional<std::uint64_t> opened_at;  //!< last opening, seconds since 1970

  bool operator==(const RecentTree&) const = default;
};

//! The user's start-up and consent choices.
struct LaunchPreferences {
  bool reopen_last_tree = true;         //!< open the last tree at start
  bool check_for_updates = false;       //!< run the update check at start
  bool share_usage_statistics = false;  //!< consent to usage events
  bool send_crash_reports = false;      //!< consent to crash reports
  bool privacy_prompted = false;        //!< the usage question was answered
  bool updates_prompted = false;        //!< the update question was answered

  bool operator==(const LaunchPreferences&) const = default;
};

//! One backup attempt of a tree, manual or automatic.
struct BackupRecord {
  std::uint64_t time = 0;            //!< seconds since 1970
  bool ok = false;                   //!< the backup succeeded
  std::string kind;                  //!< "manual" or "auto"
  std::string reason;                //!< "manual", "close", "interval", "edits" or "now"
  std::optional<std::string> path;   //!< the archive written, when it succeeded
  std::optional<std::string> error;  //!< the failure, or an automatic backup's warning
  std::vector<std::string> pruned;   //!< older automatic backups removed after it

  bool operator==(const BackupRecord&) const = default;
};

//! The backup state of one tree.
struct TreeBackupStatus {
  std::optional<BackupRecord> last;          //!< the latest attempt
  std::optional<BackupRecord> last_success;  //!< the latest successful attempt
  std::optional<std::string> modified_at;    //!< `modified_at` at the last successful automatic backup
  std::optional<std::int64_t> change_id;     //!< highest change-log id then

  bool operator==(const TreeBackupStatus&) const = default;
};

//! The user preferences: dotted keys to stored JSON values, in byte order.
using UserPreferences = std::map<std::string, json::Value>;
//! Backup status per tree path, in byte order of the paths.
using BackupStatusMap = std::map<std::string, TreeBackupStatus>;

void write_json(json::Writer& writer, const RecentTree& record);
void write_json(json::Writer& writer, const LaunchPreferences& record);
void write_json(json::Writer& writer, const BackupRecord& record);
void write_json(json::Writer& writer, const TreeBackupStatus& record);

//! The compact JSON of the preferences, all six members.
std::string encode_launch_preferences_result(const LaunchPreferences& preferences);
//! The compact JSON of a backup record, all seven members (none as null).
std::string encode_backup_record_result(BackupRecord record);

//! "recent-trees.json" read from text; the reader's error text on failure.
[[nodiscard]] std::expected<std::vector<RecentTree>, std::string> read_recent_trees(std::string_view text);
//! "launch-preferences.json" read from text.
[[nodiscard]] std::expected<LaunchPreferences, std::string> read_launch_preferences(std::string_view text);
//! "user-preferences.json" read from text: an object of any values.
[[nodiscard]] std::expected<UserPreferences, std::string> read_user_preferences(std::string_view text);
//! "backup-status.json" read from text; a path written twice keeps its later value.
[[nodiscard]] std::expected<BackupStatusMap, std::string> read_backup_statuses(std::string_view text);
//! A backup record alone, from text.
[[nodiscard]] std::expected<BackupRecord, std::string> read_backup_record(std::string_view text);
//! The preferences as a command argument's parsed value (no position in the text).
[[nodiscard]] std::expected<LaunchPreferences, std::string> launch_preferences_from_value(const json::Value& value);

}  // namespace qvl::app::app_data
