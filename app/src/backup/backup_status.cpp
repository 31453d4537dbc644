// The JSON form of the backup status and of its file problems.
#include "qvl/app/backup/backup_status.hpp"

#include "qvl/json/writer.hpp"

namespace qvl::app::backup {

// Writes the backup status as one JSON object, nesting the preferences, the last runs and the
// lists of archives, and encodes it as compact text.
void write_json(json::Writer& writer, const PathProblem& problem) {
  writer.begin_object();
  writer.member("path", problem.path);
  writer.member("reason", problem.reason);
  writer.end_object();
}

void write_json(json::Writer& writer, const BackupStatus& status) {
  writer.begin_object();
  writer.member("prefs", status.prefs);
  writer.member("folder", status.folder);
  writer.member("last", status.last);
  writer.member("last_success", status.last_success);
  writer.member("auto_backups", status.auto_backups);
  writer.member("unverified_backups", status.unverified_backups);
  writer.end_object();
}

// The encoder takes the status itself, so the field names and their order are settled by the
// overload above.
std::string encode_backup_status_result(const BackupStatus& status) { return json::encode_compact(status); }

}  // namespace qvl::app::backup
