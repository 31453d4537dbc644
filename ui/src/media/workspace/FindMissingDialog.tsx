// "Find missing media": proposes, for each item whose file is gone, a file
// of the same name in a folder the user names, and copies in and relinks
// the ones the user accepts. Rows whose name is ambiguous, or whose contents
// differ from the original, wait for the user to pick the file.
import { useState } from "react";
import { chooseFolder, mediaRepairBatch, mediaRepairPreview } from "../../api/commands";
import { useCommandAction } from "../../api/hooks";
import { Dialog } from "../../kit/Dialog";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { Field } from "../../kit/Field";
import { REPAIR_HINTS, repairNeedsChoice, type RepairRow } from "./mediaCollection";

interface ReviewedRow {
  row: RepairRow;
  accepted: boolean;
}

function RepairTableRow({ reviewed, onChange }: { reviewed: ReviewedRow; onChange: (next: ReviewedRow) => void }) {
  const { row, accepted } = reviewed;
  const choose = (path: string) => onChange({ row: { ...row, source_path: path || null, chosen: path !== "" }, accepted: path !== "" });
  return (
    <tr>
      <td>
        <input
          type="checkbox"
          aria-label={`Relink ${row.expected_path}`}
          checked={accepted}
          disabled={row.source_path === null}
          onChange={(event) => onChange({ row, accepted: event.target.checked })}
        />
      </td>
      <td>{row.expected_path}</td>
      <td>
        {repairNeedsChoice(row) ? (
          <select aria-label={`Replacement for ${row.expected_path}`} value={row.chosen ? (row.source_path ?? "") : ""} onChange={(event) => choose(event.target.value)}>
            <option value="">Choose a file…</option>
            {row.candidates.map((candidate) => (
              <option key={candidate} value={candidate}>
                {candidate}
              </option>
            ))}
          </select>
        ) : (
          (row.source_path ?? "No matching file in this folder")
        )}
        <span className="hint">{REPAIR_HINTS[row.status]}</span>
      </td>
    </tr>
  );
}

export interface FindMissingDialogProps {
  onClose: () => void;
  /** After the accepted files were relinked. */
  onRepaired: () => void;
}

export function FindMissingDialog({ onClose, onRepaired }: FindMissingDialogProps) {
  const [folder, setFolder] = useState("");
  const [rows, setRows] = useState<ReviewedRow[] | null>(null);
  const action = useCommandAction();
  const changeFolder = (next: string) => {
    setFolder(next);
    setRows(null);
  };
  const browse = async () => {
    const chosen = await action.run(() => chooseFolder());
    if (typeof chosen === "string" && chosen) changeFolder(chosen);
  };
  const preview = async () => {
    const answer = (await action.run(() => mediaRepairPreview({ folder: folder.trim() }))) as RepairRow[] | undefined;
    if (answer) setRows(answer.map((row) => ({ row: repairNeedsChoice(row) ? { ...row, source_path: null } : row, accepted: false })));
  };
  const accepted = (rows ?? []).filter((reviewed) => reviewed.accepted && reviewed.row.source_path !== null);
  const relink = async () => {
    const done = await action.run(() => mediaRepairBatch({ rows: accepted.map((reviewed) => ({ ...reviewed.row })) }));
    if (done === undefined) return;
    onRepaired();
    onClose();
  };
  return (
    <Dialog title="Find missing media" size="wide" onClose={onClose}>
      <p>
        Choose the folder containing the moved files. Matching uses the original file name in that folder, ignoring upper and lower case. When the original's contents were recorded, each match is checked against them. Review and accept each replacement; usage links and attachment IDs are retained.
      </p>
      <div className="media-repair-folder">
        <Field label="Replacement folder">
          <input type="text" value={folder} onChange={(event) => changeFolder(event.target.value)} />
        </Field>
        <button type="button" aria-label="Browse for Replacement folder" disabled={action.busy} onClick={() => void browse()}>
          Browse…
        </button>
      </div>
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      <button type="button" disabled={folder.trim() === "" || action.busy} onClick={() => void preview()}>
        Preview path repairs
      </button>
      {rows !== null &&
        (rows.length === 0 ? (
          <p>No missing files.</p>
        ) : (
          <table className="grid media-repair-table">
            <thead>
              <tr>
                <th>Accept</th>
                <th>Missing path</th>
                <th>Replacement</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((reviewed, index) => (
                <RepairTableRow key={reviewed.row.id} reviewed={reviewed} onChange={(next) => setRows(rows.map((each, at) => (at === index ? next : each)))} />
              ))}
            </tbody>
          </table>
        ))}
      <div className="dialog-actions">
        <button type="button" onClick={onClose}>
          Cancel
        </button>
        <button type="button" className="primary" disabled={accepted.length === 0 || action.busy} onClick={() => void relink()}>
          Copy and relink accepted files
        </button>
      </div>
    </Dialog>
  );
}
