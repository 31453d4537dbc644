// "Add Repository" / "Edit Repository": the archive, library or holder of
// sources, with its note and the sources kept there.
import { useId, useMemo, useState } from "react";
import { deleteRepository, saveRepository } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { useIsModernInterface } from "../kit/interface";
import { AttachmentsDisclosure } from "./AttachmentsDisclosure";
import { useRecordNote } from "./recordNote";
import type { MasterSource, Repository } from "./referenceNote";
import { formatCount } from "../kit/counts";

export interface RepositoryEditorDialogProps {
  repository: Repository | null;
  revision: number;
  onClose: () => void;
  /** The saved repository's id, or 0 after a delete. */
  onSaved: (id: number) => void;
  /** Opens the source editor on one of the sources kept here. */
  onOpenSource: (source: MasterSource) => void;
}

const NEW_REPOSITORY: Repository = { id: 0, name: "", contact: null, address: null, phone: null, email: null };

export function RepositoryEditorDialog({ repository, revision, onClose, onSaved, onOpenSource }: RepositoryEditorDialogProps) {
  const modern = useIsModernInterface();
  const [record, setRecord] = useState<Repository>(repository ?? NEW_REPOSITORY);
  const note = useRecordNote("repository", record.id);
  const action = useCommandAction();
  const sources = useCommandQuery<MasterSource[]>("list_master_sources", {}, revision, record.id > 0);
  const kept = useMemo(() => (sources.data ?? []).filter((source) => source.repository_id === record.id), [sources.data, record.id]);
  const id = useId();
  const colon = modern ? "" : ":";
  const set = (key: keyof Repository, value: string) => setRecord({ ...record, [key]: value === "" && key !== "name" ? null : value });

  const save = async () => {
    const saved = await action.run(async () => {
      const newId = await saveRepository({ id: record.id || null, input: { ...record, name: record.name.trim() } });
      await note.save(newId);
      return newId;
    });
    if (saved !== undefined) onSaved(saved);
  };
  const remove = async () => {
    const done = await action.run(() => deleteRepository({ id: record.id }));
    if (done !== undefined) onSaved(0);
  };
  const field = (key: "name" | "phone" | "email", label: string) => (
    <label htmlFor={`${id}-${key}`}>
      {label}
      {colon}
      <input id={`${id}-${key}`} value={record[key] ?? ""} onChange={(event) => set(key, event.target.value)} />
    </label>
  );

  return (
    <Dialog title={record.id ? "Edit Repository" : "Add Repository"} size="small" onClose={onClose}>
      <ErrorBanner error={action.error ?? note.error ?? sources.error} onDismiss={action.clearError} />
      <div className="editor-form">
        {field("name", "Name")}
        <label htmlFor={`${id}-address`}>
          Address{colon}
          <textarea id={`${id}-address`} rows={3} value={record.address ?? ""} onChange={(event) => set("address", event.target.value)} />
        </label>
        {field("phone", "Phone")}
        {field("email", "Email")}
        <label htmlFor={`${id}-note`}>
          Notes{colon}
          <textarea id={`${id}-note`} rows={3} value={note.text} onChange={(event) => note.setText(event.target.value)} />
        </label>
        {record.id > 0 && <AttachmentsDisclosure target={{ kind: "repository", id: record.id }} revision={revision} />}
        {record.id > 0 && (
          <div className="editor-usage">
            Used by {formatCount(kept.length)} source(s). Repository edits apply to every source listed here.
            {kept.map((source) => (
              <button key={source.id} type="button" className="link" title={`Edit the source “${source.title}”`} onClick={() => onOpenSource(source)}>
                {source.title}
              </button>
            ))}
          </div>
        )}
      </div>
      <div className="dialog-actions">
        {record.id > 0 && (
          <button type="button" title="A repository can be deleted once no source uses it" disabled={sources.data === null || kept.length > 0 || action.busy} onClick={() => void remove()}>
            Delete
          </button>
        )}
        <button type="button" onClick={onClose}>
          Cancel
        </button>
        <button type="submit" className="primary" disabled={!record.name.trim() || action.busy} onClick={() => void save()}>
          OK
        </button>
      </div>
    </Dialog>
  );
}
