// The JSON answer of the backup status, and of the recent-tree rows beside it.
#include "qvl/app/backup/backup_status.hpp"

#include <gtest/gtest.h>

#include "qvl/app/app_data/app_data_files.hpp"

namespace qvl::app::backup {
namespace {

TEST(BackupStatusJson, MembersInOrderWithAbsentRecordsAsNull) {
  // The preferences are left untouched, so the expected text also pins their defaults, such as a
  // keep of 5.
  BackupStatus status;
  status.folder = "/t/backups";
  // The latest run failed and last_success is never set: the first must appear as a full record,
  // the second as null.
  status.last = app_data::BackupRecord{3, false, "manual", "manual", std::nullopt, "no space", {}};
  status.auto_backups = {"/t/backups/a.qvlb"};
  status.unverified_backups = {{"/t/backups/b.qvlb", "cannot read the backup: x"}};
  EXPECT_EQ(encode_backup_status_result(status),
            "{\"prefs\":{\"enabled\":true,\"on_close\":true,\"interval_minutes\":0,\"after_edits\":0,\"keep\":5,"
            "\"folder\":\"\",\"include_media\":false},\"folder\":\"/t/backups\",\"last\":{\"time\":3,\"ok\":false,"
            "\"kind\":\"manual\",\"reason\":\"manual\",\"path\":null,\"error\":\"no space\",\"pruned\":[]},"
            "\"last_success\":null,\"auto_backups\":[\"/t/backups/a.qvlb\"],\"unverified_backups\":[{\"path\":"
            "\"/t/backups/b.qvlb\",\"reason\":\"cannot read the backup: x\"}]}");
  // A row for a tree that is gone is still written, with exists as false, and a missing opened_at
  // becomes null instead of being dropped.
  EXPECT_EQ(app_data::encode_recent_trees_result({{"/a.qvl", "A", false, std::nullopt}}),
            "[{\"path\":\"/a.qvl\",\"name\":\"A\",\"exists\":false,\"opened_at\":null}]");
}

}  // namespace
}  // namespace qvl::app::backup
