// The form that copies a file into the tree's media folder, with an
// optional caption and a record to link it to (at first the current
// person). It keeps its input when the copy fails.
import { useState } from "react";
import { mediaAdd } from "../../api/commands";
import { useCommandAction } from "../../api/hooks";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { Field } from "../../kit/Field";
import { PathInput } from "../../kit/PathInput";
import type { EvidenceTarget } from "../../records/evidenceTargets";
import { EvidenceTargetField } from "./EvidenceTargetField";

export interface AddMediaFormProps {
  personId: number | null;
  revision: number;
  /** The new item's id, after it was added. */
  onAdded: (id: number) => void;
  onCancel?: () => void;
}

export function AddMediaForm({ personId, revision, onAdded, onCancel }: AddMediaFormProps) {
  const [path, setPath] = useState("");
  const [caption, setCaption] = useState("");
  const [target, setTarget] = useState<EvidenceTarget | null>(personId === null ? null : { kind: "person", id: personId });
  const action = useCommandAction();
  const add = async () => {
    const added = (await action.run(() => mediaAdd({ sourcePath: path.trim(), target: target && { ...target }, caption: caption.trim() === "" ? null : caption.trim() }))) as { id: number } | undefined;
    if (!added) return;
    setPath("");
    setCaption("");
    onAdded(added.id);
  };
  return (
    <div className="media-add">
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      <PathInput label="Source file path" kind="media" value={path} onChange={setPath} />
      <Field label="Caption">
        <input type="text" value={caption} onChange={(event) => setCaption(event.target.value)} />
      </Field>
      <EvidenceTargetField personId={personId} value={target} onChange={setTarget} revision={revision} />
      <p className="hint">Files are copied into this tree’s media folder. Without a target they remain unlinked.</p>
      <div className="dialog-actions">
        {onCancel && (
          <button type="button" onClick={onCancel}>
            Cancel
          </button>
        )}
        <button type="button" className="primary" disabled={action.busy || path.trim() === ""} onClick={() => void add()}>
          Copy and add file
        </button>
      </div>
    </div>
  );
}
