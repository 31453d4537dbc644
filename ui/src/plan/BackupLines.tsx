// The backup status lines both layouts of the Plan page show.
import { autoBackupsCount, autoBackupSettings, backupRecordText, timeFromSeconds, unverifiedText, type BackupHealth, type BackupStatus } from "../treeFiles/planTexts";

export function BackupLines({ status, health }: { status: BackupStatus; health: BackupHealth }) {
  const verified = status.auto_backups.length;
  const unverified = status.unverified_backups.length;
  return (
    <>
      <p className={health === "success" ? undefined : "warning"}>{status.last ? `${backupRecordText(status.last)}.` : "Never backed up."}</p>
      {status.last && !status.last.ok && status.last_success && <p>Last successful backup: {timeFromSeconds(status.last_success.time)}</p>}
      <p>{autoBackupSettings(status.prefs)}</p>
      <p>
        Folder: {status.folder} · {autoBackupsCount(verified, unverified)}
      </p>
      {unverified > 0 && <p className="warning">{unverifiedText(status.unverified_backups)}</p>}
    </>
  );
}
