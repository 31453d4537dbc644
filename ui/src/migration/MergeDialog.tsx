// Merge GEDCOM: adds every record of a GEDCOM file to the open tree as one
// undoable step, after a reminder to back up first, and points to the
// duplicates a merge usually makes. The file is previewed first: one the
// import refuses is refused here, and one with problems is merged only when
// the user says so.
import { useState } from "react";
import { autoBackupNow, mergeGedcom, migrationPreview } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import type { TreeInfo } from "../api/windowTree";
import { Card } from "../kit/Card";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { PathInput } from "../kit/PathInput";
import { backupRecordText, type BackupStatus } from "../treeFiles/planTexts";
import { usePreference } from "../prefs/hooks";
import { LISTED_MERGE_ERRORS, mergeProblemsQuestion, mergedSentence, type MergeResult } from "./mergeTexts";
import type { MigrationPreview } from "./migrationTypes";
import { WarningsBlock } from "./PreviewDetails";
import { formatCount } from "../kit/counts";

export interface MergeDialogProps {
  tree: TreeInfo | null;
  revision: number;
  onClose: () => void;
  /** Opens the search for duplicate persons. */
  onDuplicates: () => void;
}

function MergeErrors({ errors }: { errors: readonly string[] }) {
  return (
    <details>
      <summary>{formatCount(errors.length)} items could not be imported</summary>
      <ul>
        {errors.slice(0, LISTED_MERGE_ERRORS).map((error, index) => (
          <li key={index}>{error}</li>
        ))}
      </ul>
    </details>
  );
}

export function MergeDialog({ tree, revision, onClose, onDuplicates }: MergeDialogProps) {
  const [remind] = usePreference("warnings.backupReminder");
  const [path, setPath] = useState("");
  // Asked for each merge: a downloaded file can name any file on the disk.
  const [followOutsideMedia, setFollowOutsideMedia] = useState(false);
  const [result, setResult] = useState<MergeResult | null>(null);
  const [refused, setRefused] = useState<MigrationPreview | null>(null);
  const [merged, setMerged] = useState(false);
  const action = useCommandAction();
  const showReminder = remind && !merged;
  const status = useCommandQuery<BackupStatus>("backup_status", {}, revision, showReminder && tree !== null);

  const merge = async () => {
    setResult(null);
    setRefused(null);
    const file = path.trim();
    const preview = (await action.run(() => migrationPreview({ path: file }))) as MigrationPreview | undefined;
    if (!preview) return;
    if (!preview.readable) {
      setRefused(preview);
      return;
    }
    if (preview.warnings.length > 0 && !window.confirm(mergeProblemsQuestion(preview.warnings, tree?.name || "the open tree"))) return;
    setMerged(true);
    const answer = (await action.run(() => mergeGedcom({ path: file, mediaOutsideFolder: followOutsideMedia }))) as
      | MergeResult
      | undefined;
    if (answer) setResult(answer);
  };
  const backUpNow = () => void action.run(autoBackupNow).then(status.refresh);

  return (
    <Dialog title="Merge GEDCOM" onClose={onClose}>
      <Card title="Merge a GEDCOM file into this tree">
        {showReminder && (
          <div className="merge-reminder">
            <p>
              <strong>Back up first?</strong> Merging adds many records at once. It can be undone with Edit → Undo, but a
              backup is the safest way back. {backupRecordText(status.data?.last_success)}.
            </p>
            <button type="button" disabled={action.busy} onClick={backUpNow}>
              Back Up Now
            </button>
            <p className="hint">This reminder can be turned off in Tools → Options… → Warnings.</p>
          </div>
        )}
        <PathInput
          label="GEDCOM file"
          hint={`Every person, family, source and media link in the file is added to ${tree?.name || "the open tree"}. Existing records are not changed. The whole merge is a single step you can undo with Edit → Undo.`}
          kind="gedcom"
          value={path}
          onChange={setPath}
        />
        <label className="check merge-media-check">
          <input
            type="checkbox"
            checked={followOutsideMedia}
            onChange={(event) => setFollowOutsideMedia(event.target.checked)}
          />
          Also link the media files that lie outside the file's folder
        </label>
        <button type="button" className="primary" disabled={tree === null || action.busy || !path.trim()} onClick={() => void merge()}>
          Merge
        </button>
        <ErrorBanner error={action.error} onDismiss={action.clearError} />
        {refused && <WarningsBlock preview={refused} />}
        {result && (
          <div role="status">
            <p>{mergedSentence(result)}</p>
            {result.errors.length > 0 && <MergeErrors errors={result.errors} />}
            <p className="hint">People who were already in the tree now appear twice. Review possible duplicates to merge them.</p>
            <button
              type="button"
              onClick={() => {
                onClose();
                onDuplicates();
              }}
            >
              Review possible duplicates…
            </button>
          </div>
        )}
      </Card>
    </Dialog>
  );
}
