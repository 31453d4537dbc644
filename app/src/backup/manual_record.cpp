// The record of a manual backup: kind and reason "manual", the output path
// on success (absolute, as app-data files keep paths), the failure's text
// otherwise.
#include "qvl/app/backup/manual_record.hpp"

#include "qvl/app/app_data/app_data_files.hpp"

namespace qvl::app::backup {

void record_manual_backup(AppState& state, std::string_view out_path,
                          const std::expected<Manifest, std::string>& outcome) {
  auto tree_path = copy_window_tree_path(state);
  if (!tree_path) return;
  auto app_data = state.app_data.lock();
  if (app_data.poisoned()) return;
  app_data::BackupRecord record;
  record.time = app_data::unix_now();
  record.ok = outcome.has_value();
  record.kind = "manual";
  record.reason = "manual";
  if (outcome) {
    record.path = app_data::stored_path_text(out_path);
  } else {
    record.error = outcome.error();
  }
  app_data::update_backup_status(*app_data, tree_path->string(), record, std::nullopt);
}

}  // namespace qvl::app::backup
