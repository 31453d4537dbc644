// "Add Source" / "Edit Source": a reusable source with its source template,
// the template's shared values, its repository and note. Saving records one
// step that Ctrl+Z undoes.
import { useEffect, useId, useMemo, useState } from "react";
import { deleteSource, deleteSourceTemplate, saveSourceWithTemplate } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { useIsModernInterface } from "../kit/interface";
import { getPreference } from "../prefs/store";
import type { FieldValues, SourceTemplate } from "./citationSave";
import { useRecordNote } from "./recordNote";
import type { MasterSource, Repository } from "./referenceNote";
import { AttachmentsDisclosure } from "./AttachmentsDisclosure";
import { RepositoryEditorDialog } from "./RepositoryEditorDialog";
import { RepositorySelect } from "./RepositorySelect";
import { searchTemplates, sharedFormFields, templateOption, valuesForTemplate } from "./sourceTemplates";
import { SourceTemplateEditorDialog } from "./SourceTemplateEditorDialog";
import { isCustomTemplate } from "./templateDraft";
import { SuggestionList } from "../kit/SuggestionList";
import { useFieldSuggestions } from "../kit/useFieldSuggestions";
import "./sources.css";

export interface SourceEditorDialogProps {
  source: MasterSource | null;
  revision: number;
  onClose: () => void;
  /** The saved source's id, or 0 after a delete. */
  onSaved: (id: number) => void;
}

export interface TemplateState {
  template_id: string | null;
  field_values: FieldValues;
  conflicts: string[];
  legacy: string[];
}

const NEW_SOURCE: MasterSource = {
  id: 0,
  title: "",
  author: null,
  publisher_name: null,
  publisher_location: null,
  publish_date: null,
  repository_id: null,
  call_number: null,
  comments: null,
};

type TextKey = "author" | "publisher_name" | "publisher_location" | "publish_date" | "call_number";
const TEXT_FIELDS: [TextKey, string][] = [
  ["author", "Author"],
  ["publisher_name", "Publisher name"],
  ["publisher_location", "Publisher location"],
  ["publish_date", "Publish date"],
];

export function SourceEditorDialog({ source, revision, onClose, onSaved }: SourceEditorDialogProps) {
  const modern = useIsModernInterface();
  const colon = modern ? "" : ":";
  const [record, setRecord] = useState<MasterSource>(source ?? NEW_SOURCE);
  const [templateId, setTemplateId] = useState<string | null>(null);
  const [values, setValues] = useState<FieldValues>({});
  const [templateSearch, setTemplateSearch] = useState("");
  const [repositoryEditor, setRepositoryEditor] = useState<Repository | "new" | null>(null);
  // A source the repository editor lists, opened in an editor of its own above this one.
  const [otherSource, setOtherSource] = useState<MasterSource | null>(null);
  const saved = record.id > 0;
  const templates = useCommandQuery<SourceTemplate[]>("list_source_templates", {}, revision);
  const repositories = useCommandQuery<Repository[]>("list_repositories", {}, revision);
  const state = useCommandQuery<TemplateState>("get_source_template", { sourceId: record.id }, revision, saved);
  const citations = useCommandQuery<unknown[]>("source_citations", { sourceId: record.id }, revision, saved);
  const note = useRecordNote("master_source", record.id);
  const action = useCommandAction();
  const id = useId();

  useEffect(() => {
    if (!state.data) return;
    setTemplateId(state.data.template_id ?? null);
    setValues(state.data.field_values ?? {});
  }, [state.data]);

  const template = useMemo(() => templates.data?.find((entry) => entry.id === templateId) ?? null, [templates.data, templateId]);
  const shown = searchTemplates(templates.data ?? [], templateSearch, templateId);
  const titleSuggestions = useFieldSuggestions(
    "source_title",
    record.title,
    getPreference("general.fastfields.sourceTitles") !== false && record.title !== (source?.title ?? ""),
  );
  const citationCount = citations.data?.length ?? 0;
  const templateReady = !saved || (state.data !== null && !state.error);

  const setText = (key: keyof MasterSource, text: string) => setRecord({ ...record, [key]: key === "title" ? text : text.trim() === "" ? null : text });
  const [templateEditor, setTemplateEditor] = useState<SourceTemplate | "new" | null>(null);
  const deleteTemplate = async () => {
    if (!template || !window.confirm("Delete this unused custom template?")) return;
    const done = await action.run(() => deleteSourceTemplate({ templateId: template.id }).then(() => true));
    if (done) {
      setTemplateId(null);
      setValues(valuesForTemplate(values, null));
      templates.refresh();
    }
  };
  const chooseTemplate = (value: string) => {
    const next = templates.data?.find((entry) => entry.id === value) ?? null;
    setTemplateId(next?.id ?? null);
    setValues(valuesForTemplate(values, next));
  };

  const save = async () => {
    const savedId = await action.run(async () => {
      const { id: _id, ...input } = record;
      const newId = await saveSourceWithTemplate({ id: saved ? record.id : null, input: { ...input, title: record.title.trim() }, templateId, fieldValues: values });
      await note.save(newId);
      return newId;
    });
    if (savedId !== undefined) onSaved(savedId);
  };
  const remove = async () => {
    const done = await action.run(() => deleteSource({ id: record.id }));
    if (done !== undefined) onSaved(0);
  };

  const input = (key: keyof MasterSource, label: string, extra: { list?: string } = {}) => (
    <label htmlFor={`${id}-${key}`}>
      {label}
      {colon}
      <input id={`${id}-${key}`} value={(record[key] as string | null) ?? ""} list={extra.list} onChange={(event) => setText(key, event.target.value)} />
    </label>
  );

  return (
    <Dialog title={saved ? "Edit Source" : "Add Source"} size="wide" onClose={onClose}>
      <ErrorBanner error={action.error ?? templates.error ?? repositories.error ?? state.error ?? note.error} onDismiss={action.clearError} />
      <div className="editor-form">
        <div className="template-row">
          <label htmlFor={`${id}-template`}>
            Source template{colon}
            <select id={`${id}-template`} value={templateId ?? ""} onChange={(event) => chooseTemplate(event.target.value)}>
              <option value="">None (free-form)</option>
              {shown.map((entry) => (
                <option key={entry.id} value={entry.id}>
                  {templateOption(entry)}
                </option>
              ))}
            </select>
          </label>
          <input type="search" aria-label="Find a template" placeholder="Find a template" value={templateSearch} onChange={(event) => setTemplateSearch(event.target.value)} />
          <button type="button" onClick={() => setTemplateEditor("new")}>
            New Template…
          </button>
          <button type="button" disabled={!isCustomTemplate(template)} onClick={() => template && setTemplateEditor(template)}>
            Edit Template…
          </button>
          <button type="button" disabled={!isCustomTemplate(template) || action.busy} onClick={() => void deleteTemplate()}>
            Delete Template
          </button>
        </div>
        {(state.data?.conflicts ?? []).map((conflict) => (
          <p key={conflict} role="alert" className="template-conflict">
            {conflict} Choose a template to resolve this warning.
          </p>
        ))}
        {(state.data?.legacy.length ?? 0) > 0 && (
          <details>
            <summary>Preserved legacy template data</summary>
            <pre>{state.data!.legacy.join("\n")}</pre>
          </details>
        )}
        {input("title", "Title", { list: `${id}-titles` })}
        <SuggestionList id={`${id}-titles`} values={titleSuggestions} />
        {TEXT_FIELDS.map(([key, label]) => (
          <span key={key}>{input(key, label)}</span>
        ))}
        <div className="repository-row">
          <label htmlFor={`${id}-repository`}>
            Source repository{colon}
            <RepositorySelect
              id={`${id}-repository`}
              value={record.repository_id}
              repositories={repositories.data ?? []}
              noneLabel="(none)"
              onChange={(repository_id) => setRecord({ ...record, repository_id })}
            />
          </label>
          <button type="button" onClick={() => setRepositoryEditor("new")}>
            New…
          </button>
          <button
            type="button"
            disabled={record.repository_id === null}
            onClick={() => setRepositoryEditor(repositories.data?.find((entry) => entry.id === record.repository_id) ?? null)}
          >
            Edit…
          </button>
        </div>
        {input("call_number", "Call number")}
        {sharedFormFields(template).map((field) => (
          <label key={field.key} htmlFor={`${id}-tf-${field.key}`}>
            {field.label}
            {field.required ? " *" : ""}
            {colon}
            <input
              id={`${id}-tf-${field.key}`}
              value={values[field.key] ?? ""}
              placeholder={field.hint ?? undefined}
              onChange={(event) => setValues({ ...values, [field.key]: event.target.value })}
            />
          </label>
        ))}
        <label htmlFor={`${id}-comments`}>
          Comments{colon}
          <textarea id={`${id}-comments`} rows={2} value={record.comments ?? ""} onChange={(event) => setText("comments", event.target.value)} />
        </label>
        <label htmlFor={`${id}-note`}>
          Notes{colon}
          <textarea id={`${id}-note`} rows={3} value={note.text} onChange={(event) => note.setText(event.target.value)} />
        </label>
        {saved && <AttachmentsDisclosure target={{ kind: "master_source", id: record.id }} revision={revision} />}
        {saved && (
          <p className="editor-usage">
            Usage: {citationCount} source citation{citationCount === 1 ? "" : "s"}. Changes to a source apply to every citation that uses it.
          </p>
        )}
      </div>
      <div className="dialog-actions">
        {saved && (
          <button
            type="button"
            title={citationCount > 0 ? "Delete its source citations first" : "Delete this unused source"}
            disabled={citationCount > 0 || citations.loading || action.busy}
            onClick={() => void remove()}
          >
            Delete
          </button>
        )}
        <button type="button" onClick={onClose}>
          Cancel
        </button>
        <button type="submit" className="primary" disabled={action.busy || !record.title.trim() || !templateReady} onClick={() => void save()}>
          OK
        </button>
      </div>
      {repositoryEditor !== null && (
        <RepositoryEditorDialog
          repository={repositoryEditor === "new" ? null : repositoryEditor}
          revision={revision}
          onClose={() => setRepositoryEditor(null)}
          onSaved={(savedId) => {
            setRepositoryEditor(null);
            repositories.refresh();
            setRecord({ ...record, repository_id: savedId || null });
          }}
          onOpenSource={(listed) => {
            // This source is already open here: going back to it is enough.
            if (listed.id === record.id) setRepositoryEditor(null);
            else setOtherSource(listed);
          }}
        />
      )}
      {otherSource !== null && <SourceEditorDialog source={otherSource} revision={revision} onClose={() => setOtherSource(null)} onSaved={() => setOtherSource(null)} />}
      {templateEditor !== null && (
        <SourceTemplateEditorDialog
          template={templateEditor === "new" ? null : templateEditor}
          onClose={() => setTemplateEditor(null)}
          onSaved={(savedId) => {
            setTemplateEditor(null);
            templates.refresh();
            setTemplateId(savedId);
          }}
        />
      )}
    </Dialog>
  );
}
