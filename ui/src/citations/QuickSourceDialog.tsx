// "Add a reusable source": the few details of a source a user knows while
// citing a record, saved as a free-form source the citation then cites.
// The rest is added later in the full source editor.
import { useState } from "react";
import { saveSourceWithTemplate } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import type { Repository } from "./referenceNote";
import { RepositorySelect } from "./RepositorySelect";
import { quickSourceArgs, EMPTY_QUICK_SOURCE, type QuickSource } from "./quickSource";

export interface QuickSourceDialogProps {
  revision: number;
  onClose: () => void;
  onSaved: (id: number) => void;
}

export function QuickSourceDialog({ revision, onClose, onSaved }: QuickSourceDialogProps) {
  const [form, setForm] = useState<QuickSource>(EMPTY_QUICK_SOURCE);
  const repositories = useCommandQuery<Repository[]>("list_repositories", {}, revision);
  const action = useCommandAction();
  const set = (patch: Partial<QuickSource>) => setForm({ ...form, ...patch });
  const field = (label: string, key: Exclude<keyof QuickSource, "repositoryId">, required = false) => (
    <label>
      {label}
      <input required={required} value={form[key]} onChange={(event) => set({ [key]: event.target.value })} />
    </label>
  );
  const save = async () => {
    const id = await action.run(() => saveSourceWithTemplate(quickSourceArgs(form)));
    if (id !== undefined) onSaved(id);
  };
  return (
    <Dialog title="Add a reusable source" size="narrow" onClose={onClose}>
      <ErrorBanner error={action.error ?? repositories.error} onDismiss={action.clearError} />
      <form
        className="editor-form"
        onSubmit={(event) => {
          event.preventDefault();
          if (form.title.trim()) void save();
        }}
      >
        <p className="hint wide">Enter the shared source once. Add the person and page in the citation. Leave unknown details blank.</p>
        {field("Source title *", "title", true)}
        {field("Author or creating agency", "author")}
        {field("Source date or date range", "date")}
        <label>
          Archive, library, or holder
          <RepositorySelect
            value={form.repositoryId}
            repositories={repositories.data ?? []}
            noneLabel="Unknown / add later in Edit source"
            onChange={(repositoryId) => set({ repositoryId })}
          />
        </label>
        <fieldset className="wide">
          <legend>Publisher or catalog details</legend>
          {field("Publisher", "publisher")}
          {field("Publication place", "place")}
          {field("Call or catalog number", "callNumber")}
        </fieldset>
        <div className="dialog-actions wide">
          <button type="button" onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className="primary" disabled={action.busy || !form.title.trim()}>
            Use this source
          </button>
        </div>
      </form>
    </Dialog>
  );
}
