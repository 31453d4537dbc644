// Restore backup: inspects a backup archive, then restores it into a new
// tree document, always with its media, and opens that tree here.
import { useState } from "react";
import { backupInfo, backupRestore, treeInfo } from "../api/commands";
import { useCommandAction } from "../api/hooks";
import type { TreeInfo } from "../api/windowTree";
import { Card } from "../kit/Card";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { PathInput } from "../kit/PathInput";
import { formatCount } from "../kit/counts";
import { fileNameOf, replaceOpenTreeQuestion } from "./migrationTexts";

interface BackupArchive {
  entries: unknown[];
  includes_media: boolean;
}

export interface RestoreDialogProps {
  /** The tree open in this window, which the restored tree replaces. */
  tree: TreeInfo | null;
  onClose: () => void;
  onOpened: (tree: TreeInfo) => void;
}

export function RestoreDialog({ tree, onClose, onOpened }: RestoreDialogProps) {
  const [backupPath, setBackupPath] = useState("");
  const [archive, setArchive] = useState<BackupArchive | null>(null);
  const [destination, setDestination] = useState("");
  const [message, setMessage] = useState<string | null>(null);
  const action = useCommandAction();

  const editBackupPath = (path: string) => {
    setBackupPath(path);
    setArchive(null);
  };
  const inspect = async () => {
    setMessage(null);
    const found = (await action.run(() => backupInfo({ path: backupPath.trim() }))) as BackupArchive | undefined;
    if (found) setArchive(found);
  };
  const restore = async () => {
    if (tree && !window.confirm(replaceOpenTreeQuestion(tree.name || fileNameOf(tree.path), "Restore"))) return;
    setMessage(null);
    const opened = (await action.run(async () => {
      await backupRestore({ backupPath: backupPath.trim(), destTreePath: destination.trim(), includeMedia: true });
      return treeInfo();
    })) as TreeInfo | undefined;
    if (!opened) return;
    setMessage("Backup restored and opened.");
    onOpened(opened);
  };

  return (
    <Dialog title="Restore backup" onClose={onClose}>
      <Card title="Restore backup">
        <PathInput
          label="Quorvel backup file"
          hint="An .qvlb backup; legacy .vtlob backups also restore."
          kind="backup"
          value={backupPath}
          onChange={editBackupPath}
        />
        <button type="button" disabled={action.busy || !backupPath.trim()} onClick={() => void inspect()}>
          Inspect and verify backup
        </button>
        {archive && (
          <>
            <p>
              {formatCount(archive.entries.length)} verified entries · {archive.includes_media ? "Media included" : "Database only"}
            </p>
            <PathInput
              label="New .qvl restore destination"
              hint="Choose a path that does not exist."
              kind="tree"
              save
              value={destination}
              onChange={setDestination}
            />
            <button type="button" className="primary" disabled={action.busy || !destination.trim()} onClick={() => void restore()}>
              Restore and open
            </button>
          </>
        )}
        <ErrorBanner error={action.error} onDismiss={action.clearError}>
          {message}
        </ErrorBanner>
      </Card>
    </Dialog>
  );
}
