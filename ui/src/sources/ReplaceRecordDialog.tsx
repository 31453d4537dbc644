// "Replace Source" / "Replace Repository": moves everything that uses one
// record to another and deletes the first, as one step Ctrl+Z undoes.
import { useState } from "react";
import { useCommandAction } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";

export interface ReplaceRecordDialogProps {
  kind: "source" | "repository";
  name: string;
  others: readonly { id: number; label: string }[];
  replace: (withId: number) => Promise<unknown>;
  onClose: () => void;
  onReplaced: (withId: number) => void;
}

const HINTS = {
  source: "Every source citation of this source moves to the replacement, keeping its own detail, text and links. ",
  repository: "Every source kept at this repository moves to the replacement. ",
};

export function ReplaceRecordDialog({ kind, name, others, replace, onClose, onReplaced }: ReplaceRecordDialogProps) {
  const [chosen, setChosen] = useState<number | null>(others[0]?.id ?? null);
  const action = useCommandAction();
  const run = async () => {
    if (chosen === null) return;
    const done = await action.run(() => replace(chosen));
    if (done !== undefined) onReplaced(chosen);
  };
  return (
    <Dialog title={kind === "source" ? "Replace Source" : "Replace Repository"} size="small" onClose={onClose}>
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      <p id="replace-with-label">Replace {name} with:</p>
      <ul className="manager-list" role="listbox" aria-labelledby="replace-with-label">
        {others.map((other) => (
          <li key={other.id} role="option" aria-selected={other.id === chosen} onClick={() => setChosen(other.id)}>
            {other.label}
          </li>
        ))}
      </ul>
      <p className="hint">
        {HINTS[kind]}
        {name} is then deleted. You can undo this with Ctrl+Z.
      </p>
      <div className="dialog-actions">
        <button type="button" onClick={onClose}>
          Cancel
        </button>
        <button type="button" className="primary" disabled={action.busy || chosen === null} onClick={() => void run()}>
          Replace
        </button>
      </div>
    </Dialog>
  );
}
