// What both layouts of the Plan page read about the open tree: the home
// person, the file's dates and size, its folder and the backup status, and
// the Back up now action with its message. The tree's path goes with each
// query only so that each runs again when another tree opens.
import { autoBackupNow, revealPath } from "../api/commands";
import { useState } from "react";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { usePreferencesVersion } from "../prefs/hooks";
import type { PersonDetail } from "../persons/treeRecords";
import { backupHealth, backupRecordText, type BackupRecord, type BackupStatus } from "../treeFiles/planTexts";

export interface TreeFileInfo {
  path: string;
  size: number | null;
  created_at: string;
  modified_at: string;
}

export function usePlanData(treePath: string, revision: number, backupsRevision: number) {
  const [backupCount, setBackupCount] = useState(0);
  const [message, setMessage] = useState<string | null>(null);
  const preferences = usePreferencesVersion();
  const home = useCommandQuery<number | null>("home_person", { treePath }, revision);
  const homeId = typeof home.data === "number" ? home.data : null;
  const homeDetail = useCommandQuery<PersonDetail>("get_person", { id: homeId ?? 0, treePath }, revision, homeId !== null);
  const file = useCommandQuery<TreeFileInfo>("tree_file_info", { treePath }, revision);
  const backups = useCommandQuery<BackupStatus>("backup_status", { treePath }, backupsRevision * 100_000 + preferences * 100 + backupCount);
  const paths = useCommandQuery<{ folder?: string }>("document_paths", { treePath }, revision);
  const action = useCommandAction();
  const status = backups.data;

  const backUpNow = () =>
    void action
      .run(() => autoBackupNow())
      .then((record) => {
        if (record === undefined) return;
        const backup = record as BackupRecord;
        setMessage(backup.ok ? `Backed up to ${backup.path}` : backupRecordText(backup));
      })
      .finally(() => setBackupCount((count) => count + 1));

  const newestBackup = status?.auto_backups[0] ?? status?.unverified_backups[0]?.path;
  const showBackups = () => newestBackup && void action.run(() => revealPath({ path: newestBackup }));

  return {
    home,
    homeId,
    homeDetail,
    file,
    backups,
    status,
    health: status ? backupHealth(status) : ("warning" as const),
    folder: paths.data?.folder ?? "",
    action,
    message,
    backUpNow,
    newestBackup,
    showBackups,
  };
}
