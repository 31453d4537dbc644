// Reading the "backup.*" user preferences with their defaults and clamps.
#include "qvl/app/backup/backup_prefs.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string_view>

#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::app::backup {

namespace {

// Turns loosely typed user preferences into a BackupPrefs whose numbers lie within fixed ranges,
// and writes that as JSON. The typed readers treat a missing key and a value of the wrong type
// alike, so one bad preference falls back to its default and leaves the others as they are. The
// pointer returned by the lookup refers into the preferences and is valid only as long as they are
// unchanged.
const json::Value* find(const app_data::UserPreferences& preferences, std::string_view key) {
  auto it = preferences.find(std::string(key));
  return it == preferences.end() ? nullptr : &it->second;
}

// Nothing is converted: the text "true" or the number 1 gives the fallback.
bool read_bool(const app_data::UserPreferences& preferences, std::string_view key, bool fallback) {
  const json::Value* value = find(preferences, key);
  return value != nullptr && value->is_boolean() ? value->get<bool>() : fallback;
}

// Only a number written without fraction or exponent that fits 64 unsigned
// bits counts; the reader keeps those as unsigned integers.
std::optional<std::uint64_t> read_count(const app_data::UserPreferences& preferences, std::string_view key) {
  const json::Value* value = find(preferences, key);
  if (value == nullptr || !value->is_number_unsigned()) return std::nullopt;
  return value->get<std::uint64_t>();
}

}  // namespace

BackupPrefs read_backup_prefs(const app_data::UserPreferences& preferences) {
  BackupPrefs prefs;
  prefs.enabled = read_bool(preferences, "backup.auto", true);
  prefs.on_close = read_bool(preferences, "backup.onClose", true);
  // 2000 is cut to 1440, one day; -5 or 2.5 is not an unsigned integer and gives 0.
  prefs.interval_minutes = std::min<std::uint64_t>(read_count(preferences, "backup.intervalMinutes").value_or(0), 1440);
  prefs.after_edits = std::min<std::uint64_t>(read_count(preferences, "backup.afterEdits").value_or(0), 100000);
  // A missing value gives 5, 0 gives 1 and 250 gives 100.
  prefs.keep = std::clamp<std::uint64_t>(read_count(preferences, "backup.keep").value_or(5), 1, 100);
  // The type test must come before get_ref. Otherwise the folder stays empty, which selects the
  // default folder beside the tree.
  if (const json::Value* folder = find(preferences, "backup.folder"); folder != nullptr && folder->is_string()) {
    prefs.folder = std::string(core::trim_ascii_space(folder->get_ref<const std::string&>()));
  }
  prefs.include_media = read_bool(preferences, "backup.includeMedia", false);
  return prefs;
}

void write_json(json::Writer& writer, const BackupPrefs& prefs) {
  writer.begin_object();
  writer.member("enabled", prefs.enabled);
  writer.member("on_close", prefs.on_close);
  writer.member("interval_minutes", prefs.interval_minutes);
  writer.member("after_edits", prefs.after_edits);
  writer.member("keep", prefs.keep);
  writer.member("folder", prefs.folder);
  writer.member("include_media", prefs.include_media);
  writer.end_object();
}

}  // namespace qvl::app::backup
