// Manage Facts: every fact type of the tree with its kind, whether it is
// built in and how many facts use it. Types are made and edited in the
// fact-type editor; a custom type that nothing uses can be deleted. Each
// change is one undoable step, and its one-line result goes to the shell.
import { useMemo, useState } from "react";
import { invoke } from "../../api/bridge";
import { useCommandAction, useCommandQuery } from "../../api/hooks";
import { Dialog } from "../../kit/Dialog";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { FactTypeDialog, type StoredFactType } from "./FactTypeDialog";
import { factClassLabel, sentencePreviews } from "./factTypeSentence";
import "../editors.css";

export interface ManageFactsDialogProps {
  revision: number;
  onClose: () => void;
  /** A change was made; the message says what. */
  onDone: (message: string) => void;
}

/** Why a type cannot be deleted, or null when it can. */
function deleteRefusal(type: StoredFactType): string | null {
  if (!type.custom) return "Built-in facts cannot be deleted";
  if (type.usage > 0) return "Only unused facts can be deleted";
  return null;
}

/** The line under the table: the type's sentence told on the sample values. */
function sentenceLine(type: StoredFactType): string {
  const format = type.sentence_format?.trim();
  if (!format) return "No sentence format.";
  return `Sentence: ${sentencePreviews(format, !type.class.startsWith("person")).full}`;
}

export function ManageFactsDialog({ revision, onClose, onDone }: ManageFactsDialogProps) {
  const types = useCommandQuery<StoredFactType[]>("fact_type_usage", {}, revision);
  const [search, setSearch] = useState("");
  const [selectedTag, setSelectedTag] = useState<string | null>(null);
  const [editing, setEditing] = useState<StoredFactType | "new" | null>(null);
  const action = useCommandAction();
  const listed = useMemo(() => {
    const wanted = search.trim().toLowerCase();
    return (types.data ?? []).filter((type) => type.name.toLowerCase().includes(wanted));
  }, [types.data, search]);
  const selected = (types.data ?? []).find((type) => type.tag === selectedTag) ?? null;
  const refusal = selected ? deleteRefusal(selected) : null;

  const remove = async () => {
    if (!selected || refusal) return;
    const done = await action.run(() => invoke("delete_fact_type", { tag: selected.tag }).then(() => true));
    if (done !== true) return;
    setSelectedTag(null);
    types.refresh();
    onDone(`Deleted fact “${selected.name}”.`);
  };

  return (
    <Dialog title="Manage Facts" size="wide" onClose={onClose}>
      <input type="search" placeholder="Search" aria-label="Find fact" value={search} autoFocus onChange={(event) => setSearch(event.target.value)} />
      <div className="manage-facts-list">
        <table className="grid">
          <thead>
            <tr>
              <th>Fact</th>
              <th>Type</th>
              <th>Built-in / Custom</th>
              <th>Used</th>
            </tr>
          </thead>
          <tbody>
            {listed.map((type) => (
              <tr
                key={type.tag}
                aria-selected={type.tag === selectedTag}
                className={type.tag === selectedTag ? "selected" : undefined}
                onClick={() => setSelectedTag(type.tag)}
                onDoubleClick={() => setEditing(type)}
              >
                <td>{type.name}</td>
                <td>{factClassLabel(type.class)}</td>
                <td>{type.custom ? "Custom" : "Built-in"}</td>
                <td>{type.usage}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {selected && <p className="hint">{sentenceLine(selected)}</p>}
      <ErrorBanner error={action.error ?? types.error} onDismiss={action.clearError} />
      <div className="dialog-actions">
        <button type="button" onClick={() => setEditing("new")}>
          New…
        </button>
        <button type="button" disabled={!selected} onClick={() => selected && setEditing(selected)}>
          Edit…
        </button>
        <button type="button" disabled={!selected || refusal !== null || action.busy} title={refusal ?? undefined} onClick={() => void remove()}>
          Delete
        </button>
        <button type="button" onClick={onClose}>
          Close
        </button>
      </div>
      {editing && (
        <FactTypeDialog
          type={editing === "new" ? null : editing}
          onClose={() => setEditing(null)}
          onSaved={(saved) => {
            setEditing(null);
            setSelectedTag(saved.tag);
            types.refresh();
            onDone(`Saved fact “${saved.name}”.`);
          }}
        />
      )}
    </Dialog>
  );
}
