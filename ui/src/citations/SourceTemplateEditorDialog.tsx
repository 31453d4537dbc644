// "Create Source Template" / "Edit Source Template": a custom template's
// name, category, fields and the three formats its notes are written with.
import { useState } from "react";
import { createCustomTemplate } from "../api/commands";
import { useCommandAction } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import type { SourceTemplate, TemplateField } from "./citationSave";
import { FIELD_TYPES, newCustomTemplate, newTemplateField, templateProblem, templateToSave } from "./templateDraft";

export interface SourceTemplateEditorDialogProps {
  /** The template to edit; none makes a new one. */
  template: SourceTemplate | null;
  onClose: () => void;
  onSaved: (templateId: string) => void;
}

export function SourceTemplateEditorDialog({ template, onClose, onSaved }: SourceTemplateEditorDialogProps) {
  const [draft, setDraft] = useState<SourceTemplate>(() => template ?? newCustomTemplate());
  const action = useCommandAction();
  const problem = templateProblem(draft);
  const set = (patch: Partial<SourceTemplate>) => setDraft({ ...draft, ...patch });
  const setField = (index: number, patch: Partial<TemplateField>) => set({ fields: draft.fields.map((field, at) => (at === index ? { ...field, ...patch } : field)) });
  const save = async () => {
    const id = await action.run(() => createCustomTemplate({ template: JSON.parse(JSON.stringify(templateToSave(draft))) }));
    if (typeof id === "string") onSaved(id);
  };
  const format = (label: string, key: "full_format" | "short_format" | "bibliography_format") => (
    <label className="wide">
      {label}
      <textarea rows={2} value={draft[key] ?? ""} onChange={(event) => set({ [key]: event.target.value })} />
    </label>
  );
  return (
    <Dialog title={template ? "Edit Source Template" : "Create Source Template"} size="wide" onClose={onClose}>
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      <div className="editor-form">
        <label>
          Name *
          <input required value={draft.name} onChange={(event) => set({ name: event.target.value })} />
        </label>
        <label>
          Category
          <input value={draft.category} onChange={(event) => set({ category: event.target.value })} />
        </label>
        <p className="hint">
          Write the formats with placeholders in braces, e.g. "{"{title}, page {page}"}". {"{title}"}, {"{author}"}, {"{publisher}"}, {"{publisher_location}"} or{" "}
          {"{publisher_place}"}, {"{published_date}"} and {"{repository}"} come from the source; page and text from each citation; other fields from the source, or from
          each citation when marked "Per citation".
        </p>
        <table className="grid wide">
          <thead>
            <tr>
              <th>Key</th>
              <th>Label</th>
              <th>Type</th>
              <th>Required</th>
              <th>Per citation</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {draft.fields.map((field, index) => (
              <tr key={index}>
                <td>
                  <input aria-label={`Key of field ${index + 1}`} value={field.key} onChange={(event) => setField(index, { key: event.target.value })} />
                </td>
                <td>
                  <input aria-label={`Label of field ${index + 1}`} value={field.label} onChange={(event) => setField(index, { label: event.target.value })} />
                </td>
                <td>
                  <select aria-label={`Type of field ${index + 1}`} value={field.field_type} onChange={(event) => setField(index, { field_type: event.target.value })}>
                    {FIELD_TYPES.map((type) => (
                      <option key={type}>{type}</option>
                    ))}
                  </select>
                </td>
                <td>
                  <input type="checkbox" aria-label={`Field ${index + 1} required`} checked={field.required} onChange={(event) => setField(index, { required: event.target.checked })} />
                </td>
                <td>
                  <input
                    type="checkbox"
                    aria-label={`Field ${index + 1} per citation`}
                    checked={field.citation_specific}
                    onChange={(event) => setField(index, { citation_specific: event.target.checked })}
                  />
                </td>
                <td>
                  <button type="button" onClick={() => set({ fields: draft.fields.filter((_, at) => at !== index) })}>
                    Remove field
                  </button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
        <div className="wide">
          <button type="button" onClick={() => set({ fields: [...draft.fields, newTemplateField()] })}>
            Add field
          </button>
        </div>
        {format("Full reference note:", "full_format")}
        {format("Short reference note:", "short_format")}
        {format("Bibliography: *", "bibliography_format")}
      </div>
      {problem && <p className="hint">{problem}</p>}
      <div className="dialog-actions">
        <button type="button" onClick={onClose}>
          Cancel
        </button>
        <button type="submit" className="primary" disabled={action.busy || problem !== null} onClick={() => void save()}>
          Save Template
        </button>
      </div>
    </Dialog>
  );
}
