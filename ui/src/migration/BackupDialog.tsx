// Backup tree: a manual backup of the open tree to an archive the user
// names, with or without the copied media.
import { useEffect, useState } from "react";
import { backupCreate } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import type { TreeInfo } from "../api/windowTree";
import { Card } from "../kit/Card";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { PathInput } from "../kit/PathInput";
import { formatCount } from "../kit/counts";

export interface BackupDialogProps {
  tree: TreeInfo | null;
  revision: number;
  onClose: () => void;
}

export function BackupDialog({ tree, revision, onClose }: BackupDialogProps) {
  const paths = useCommandQuery<{ backup?: string }>("document_paths", { treePath: tree?.path ?? "" }, revision, tree !== null);
  const [path, setPath] = useState("");
  const [includeMedia, setIncludeMedia] = useState(true);
  const [message, setMessage] = useState<string | null>(null);
  const action = useCommandAction();
  const folder = paths.data?.backup;
  // The tree's backup folder is where the path starts, while nothing is typed.
  useEffect(() => {
    if (folder) setPath((current) => current || folder);
  }, [folder]);

  const create = async () => {
    setMessage(null);
    const manifest = (await action.run(() => backupCreate({ outPath: path.trim(), includeMedia }))) as { entries: unknown[] } | undefined;
    if (manifest) setMessage(`Backup created and hashed: ${formatCount(manifest.entries.length)} entries.`);
  };

  return (
    <Dialog title="Backup tree" onClose={onClose}>
      <Card title="Backup">
        <PathInput label="New .qvlb backup path" kind="backup" save value={path} onChange={setPath} />
        <label className="check">
          <input type="checkbox" checked={includeMedia} onChange={(event) => setIncludeMedia(event.target.checked)} />
          Include copied media
        </label>
        <ErrorBanner error={action.error ?? paths.error} onDismiss={action.clearError}>
          {message}
        </ErrorBanner>
        <button type="button" className="primary" disabled={tree === null || action.busy} onClick={() => void create()}>
          Create backup
        </button>
        <p className="hint">
          Quorvel .qvlb backups are separate from Family Tree Maker .ftmb files. External references should be copied into the
          Media library before backup.
        </p>
      </Card>
    </Dialog>
  );
}
