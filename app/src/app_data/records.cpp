// Writers and declarative readers of the app-data records. Member order is
// the declaration order everywhere; absent optional members are written as
// null except `opened_at`, which the recent list leaves out.
#include "qvl/app/app_data/records.hpp"
#include "qvl/app/app_data/records_json.hpp"

#include <nlohmann/json.hpp>

#include <chrono>

#include "qvl/json/record.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::json {

using app::app_data::BackupRecord;
using app::app_data::LaunchPreferences;
using app::app_data::RecentTree;
using app::app_data::TreeBackupStatus;

// The language requires this specialisation to come before its first use, so it stands above the
// readers at the end, as do the others.
template <>
struct Describe<RecentTree> {
  static const Record<RecentTree>& record() {
    // Built once, on the first call, and shared afterwards. `opened_at` may be missing because
    // `write_json` leaves it out when it is absent.
    static const Record<RecentTree> r{"RecentTree",
                                      {
                                          required<&RecentTree::path>("path"),
                                          required<&RecentTree::name>("name"),
                                          defaulted<&RecentTree::opened_at>("opened_at"),
                                      }};
    return r;
  }
};

// Only the body is defined here; the specialisation is declared elsewhere. No member is required,
// so an object that lacks some of them, even an empty one, is accepted and those keep their
// defaults.
const Record<LaunchPreferences>& Describe<LaunchPreferences>::record() {
  using L = LaunchPreferences;
  static const Record<L> r{"LaunchPreferences",
                           {
                               defaulted<&L::reopen_last_tree>("reopen_last_tree"),
                               defaulted<&L::check_for_updates>("check_for_updates"),
                               defaulted<&L::share_usage_statistics>("share_usage_statistics"),
                               defaulted<&L::send_crash_reports>("send_crash_reports"),
                               defaulted<&L::privacy_prompted>("privacy_prompted"),
                               defaulted<&L::updates_prompted>("updates_prompted"),
                           }};
  return r;
}

template <>
struct Describe<BackupRecord> {
  static const Record<BackupRecord>& record() {
    using B = BackupRecord;
    // Time, outcome and kind must be there; the remaining members apply only to some backups and
    // may be missing.
    static const Record<B> r{"BackupRecord",
                             {
                                 required<&B::time>("time"),
                                 required<&B::ok>("ok"),
                                 required<&B::kind>("kind"),
                                 defaulted<&B::reason>("reason"),
                                 defaulted<&B::path>("path"),
                                 defaulted<&B::error>("error"),
                                 defaulted<&B::pruned>("pruned"),
                             }};
    return r;
  }
};

// Stands after the description of `BackupRecord` because `last` and `last_success` hold such
// records.
template <>
struct Describe<TreeBackupStatus> {
  static const Record<TreeBackupStatus>& record() {
    using T = TreeBackupStatus;
    // A tree whose backups have all failed has no `last_success` or signature values yet, so each
    // member may be missing.
    static const Record<T> r{"TreeBackupStatus",
                             {
                                 defaulted<&T::last>("last"),
                                 defaulted<&T::last_success>("last_success"),
                                 defaulted<&T::modified_at>("modified_at"),
                                 defaulted<&T::change_id>("change_id"),
                             }};
    return r;
  }
};

}  // namespace qvl::json

namespace qvl::app::app_data {

std::uint64_t unix_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  // A clock set before 1970 gives a negative count, which is answered as 0. Cast directly, -5
  // would become 18446744073709551611, a time far in the future.
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

// The keys must match those in `Describe<RecentTree>`, or a saved list could not be read back. The
// same pairing holds for the other writers and their descriptions.
void write_json(json::Writer& writer, const RecentTree& record) {
  writer.begin_object();
  writer.member("path", record.path);
  writer.member("name", record.name);
  // Leaves the key out instead of writing null; this is the one conditional member among these
  // writers.
  if (record.opened_at) writer.member("opened_at", *record.opened_at);
  writer.end_object();
}

// Writes all members, also those at their default, so a saved file shows the complete set of
// choices.
void write_json(json::Writer& writer, const LaunchPreferences& record) {
  writer.begin_object();
  writer.member("reopen_last_tree", record.reopen_last_tree);
  writer.member("check_for_updates", record.check_for_updates);
  writer.member("share_usage_statistics", record.share_usage_statistics);
  writer.member("send_crash_reports", record.send_crash_reports);
  writer.member("privacy_prompted", record.privacy_prompted);
  writer.member("updates_prompted", record.updates_prompted);
  writer.end_object();
}

// The member set is the same for a success and a failure, so a consumer can tell them apart by
// `ok` and needn't test which keys are there.
void write_json(json::Writer& writer, const BackupRecord& record) {
  writer.begin_object();
  writer.member("time", record.time);
  writer.member("ok", record.ok);
  writer.member("kind", record.kind);
  writer.member("reason", record.reason);
  writer.member("path", record.path);
  writer.member("error", record.error);
  writer.member("pruned", record.pruned);
  writer.end_object();
}

// `last` and `last_success` are nested records; after a successful backup both hold the same one,
// after a failure they differ.
void write_json(json::Writer& writer, const TreeBackupStatus& record) {
  writer.begin_object();
  writer.member("last", record.last);
  writer.member("last_success", record.last_success);
  writer.member("modified_at", record.modified_at);
  writer.member("change_id", record.change_id);
  writer.end_object();
}

// Compact form for handing the record on; the file on disk gets the same members in the indented
// layout.
std::string encode_launch_preferences_result(const LaunchPreferences& preferences) {
  return json::encode_compact(preferences);
}

std::string encode_backup_record_result(BackupRecord record) { return json::encode_compact(record); }

// Answers either the list or an error text. `load_app_data_files` drops the error and goes on with
// an empty list.
std::expected<std::vector<RecentTree>, std::string> read_recent_trees(std::string_view text) {
  return json::read_text<std::vector<RecentTree>>(text);
}

std::expected<LaunchPreferences, std::string> read_launch_preferences(std::string_view text) {
  return json::read_text<LaunchPreferences>(text);
}

// Preference names are open, so no record here lists them. The limits on name and value size are
// applied in `merge_user_preferences`, not while reading.
std::expected<UserPreferences, std::string> read_user_preferences(std::string_view text) {
  return json::read_text<UserPreferences>(text);
}

// The map's keys are tree paths as text; two spellings of one tree are brought together only by
// the lookups through `same_tree_path`.
std::expected<BackupStatusMap, std::string> read_backup_statuses(std::string_view text) {
  return json::read_text<BackupStatusMap>(text);
}

// Takes the form that `encode_backup_record_result` produces.
std::expected<BackupRecord, std::string> read_backup_record(std::string_view text) {
  return json::read_text<BackupRecord>(text);
}

// For a value that is already parsed. It uses the same description as `read_launch_preferences`,
// so a change to the members there affects both.
std::expected<LaunchPreferences, std::string> launch_preferences_from_value(const json::Value& value) {
  return json::read_value<LaunchPreferences>(value);
}

}  // namespace qvl::app::app_data
