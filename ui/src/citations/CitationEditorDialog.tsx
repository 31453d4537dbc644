// The citation editor: which source a citation cites, what was consulted
// and where, the citation's own template fields, and the reference note
// that is formatted live from all of it (or the user's own wording).
// Saving records one step that Ctrl+Z undoes.
import { useId, useMemo, useState } from "react";
import { saveCitation } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { useIsModernInterface } from "../kit/interface";
import {
  hasCitationUrlField,
  mergedFieldValues,
  missingRequiredFields,
  saveBlocker,
  saveCitationArgs,
  type CitationDraft,
  type FieldValues,
  type SourceTemplate,
} from "./citationSave";
import {
  CONSULTED_VERSIONS,
  EMPTY_GUIDANCE,
  freeFormNote,
  guidanceStep,
  hasGuidance,
  REMINDERS_DONE,
  reviewReminders,
  type CitationGuidance,
  type Consulted,
  type ListedCitation,
  type MasterSource,
  type Repository,
} from "./referenceNote";
import { QuickSourceDialog } from "./QuickSourceDialog";
import { SourceEditorDialog, type TemplateState } from "./SourceEditorDialog";
import "./sources.css";

export interface EditedCitation extends ListedCitation {
  master_source_id: number;
  template_id?: string | null;
  field_values?: FieldValues | null;
  link_count?: number;
}

export interface CitationEditorDialogProps {
  title: string;
  citation: EditedCitation | null;
  /** The source a new citation starts with. */
  sourceId?: number | null;
  /** The record a new citation is for. */
  target: { kind: string; id: number } | null;
  revision: number;
  onClose: () => void;
  onSaved: (id: number) => void;
}

type Tab = "guided" | "source" | "note" | "template";
const TABS: [Tab, string][] = [
  ["guided", "Guided entry"],
  ["source", "Source"],
  ["note", "Reference Note"],
  ["template", "Template"],
];

function initialDraft(citation: EditedCitation | null, sourceId: number | null, target: CitationDraft["target"]): CitationDraft {
  return {
    id: citation?.id ?? null,
    sourceId: citation?.master_source_id ?? sourceId,
    page: citation?.page_number ?? "",
    text: citation?.comment ?? "",
    includeText: citation ? Boolean(citation.include_comment) : false,
    webAddress: citation?.web_address ?? citation?.field_values?.url ?? "",
    includeWeb: citation ? Boolean(citation.include_web) : true,
    override: citation?.reference_note ?? null,
    guidance: citation?.guidance ?? EMPTY_GUIDANCE,
    citationValues: citation?.field_values ?? {},
    target,
  };
}

export function CitationEditorDialog({ title, citation, sourceId = null, target, revision, onClose, onSaved }: CitationEditorDialogProps) {
  const modern = useIsModernInterface();
  const id = useId();
  const [draft, setDraft] = useState<CitationDraft>(() => initialDraft(citation, sourceId, target));
  const [tab, setTab] = useState<Tab>(!citation || hasGuidance(citation.guidance) ? "guided" : "source");
  const [sourceEditor, setSourceEditor] = useState<MasterSource | "new" | null>(null);
  const [quickSource, setQuickSource] = useState(false);
  const sources = useCommandQuery<MasterSource[]>("list_master_sources", {}, revision);
  const repositories = useCommandQuery<Repository[]>("list_repositories", {}, revision);
  const templates = useCommandQuery<SourceTemplate[]>("list_source_templates", {}, revision);
  const state = useCommandQuery<TemplateState>("get_source_template", { sourceId: draft.sourceId ?? 0 }, revision, draft.sourceId !== null);
  const action = useCommandAction();

  const source = sources.data?.find((entry) => entry.id === draft.sourceId) ?? null;
  const repository = repositories.data?.find((entry) => entry.id === source?.repository_id) ?? null;
  const templateId = state.data?.template_id ?? null;
  const template = templates.data?.find((entry) => entry.id === templateId) ?? null;
  const ready =
    draft.sourceId !== null && state.data !== null && !state.error && !!sources.data && !!templates.data && (templateId === null || template !== null);
  const merged = useMemo(
    () =>
      mergedFieldValues({
        template,
        citationValues: draft.citationValues,
        sourceValues: state.data?.field_values ?? {},
        source,
        repositoryName: repository?.name ?? null,
        page: draft.page,
        text: draft.text,
        webAddress: draft.webAddress,
      }),
    [template, draft, state.data, source, repository],
  );
  const missing = missingRequiredFields(template, merged);
  const formatted = useCommandQuery<{ bibliography: string; full: string; short: string }>(
    "format_citation",
    { templateId: templateId ?? "", fieldValues: merged },
    revision,
    ready && template !== null && missing.length === 0,
  );
  const detail = {
    page: draft.page,
    text: draft.text,
    includeText: draft.includeText,
    webAddress: draft.webAddress,
    includeWeb: draft.includeWeb,
    guidance: hasGuidance(draft.guidance) ? draft.guidance : null,
  };
  const generated = template
    ? formatted.data
      ? guidanceStep((formatted.data.full || formatted.data.bibliography).trim(), detail)
      : ""
    : source
      ? freeFormNote(source, detail, repository?.name ?? null)
      : "";
  const preview = template && missing.length > 0 ? `Complete template fields: ${missing.join(", ")}. Shared fields are edited with Edit source.` : template && formatted.loading ? "Generating template preview…" : null;
  const shownNote = draft.override ?? generated;
  const blocker = saveBlocker(draft, { ready, template, merged, guidedTab: tab === "guided" });
  const reminders = reviewReminders({ source, repositoryName: repository?.name ?? null, page: draft.page, webAddress: draft.webAddress, guidance: draft.guidance });

  const set = (patch: Partial<CitationDraft>) => setDraft({ ...draft, ...patch });
  const setGuidance = (patch: Partial<CitationGuidance>) => set({ guidance: { ...draft.guidance, ...patch } });
  const chooseSource = (value: number | null) => set({ sourceId: value, citationValues: {} });
  const save = async () => {
    const savedId = await action.run(() => saveCitation(saveCitationArgs(draft, template)));
    if (savedId !== undefined) onSaved(savedId);
  };
  const perCitationFields = (template?.fields ?? []).filter(
    (field) => field.citation_specific && field.key !== "page" && field.key !== "url" && (field.key !== "text" || field.required),
  );

  const sourceChoice = (
    <select
      id={`${id}-source`}
      value={draft.sourceId ?? ""}
      onChange={(event) => chooseSource(event.target.value ? Number(event.target.value) : null)}
    >
      <option value="">{tab === "guided" ? (sources.data?.length ? "Select a reusable source…" : "Add your first source…") : sources.data?.length ? "Select a source…" : "No sources yet — click New…"}</option>
      {(sources.data ?? []).map((entry) => (
        <option key={entry.id} value={entry.id}>
          {entry.title}
        </option>
      ))}
    </select>
  );
  const sourceButtons = (add: string, edit: string, addQuickly: boolean) => (
    <>
      <button type="button" onClick={() => (addQuickly ? setQuickSource(true) : setSourceEditor("new"))}>
        {add}
      </button>
      <button type="button" disabled={!source} onClick={() => source && setSourceEditor(source)}>
        {edit}
      </button>
    </>
  );

  return (
    <Dialog title={title} size="wide" onClose={onClose}>
      <ErrorBanner error={action.error ?? sources.error ?? repositories.error ?? templates.error ?? state.error ?? formatted.error} onDismiss={action.clearError} />
      <div className="citation-tabs" role="tablist">
        {TABS.map(([value, label]) => (
          <button key={value} type="button" role="tab" aria-selected={tab === value} onClick={() => setTab(value)}>
            {label}
          </button>
        ))}
      </div>
      {tab === "guided" && (
        <div className="citation-guide" role="tabpanel" aria-label="Guided entry">
          <div className="editor-form citation-guide__fields">
            <p>
              {modern
                ? "Cite a record in three steps. Reuse the source; the reference note is formatted as you go."
                : "Cite a record in three steps. Reuse the source; we’ll format the reference note as you go."}
            </p>
            {draft.override !== null && <p className="hint">Showing your custom reference note. Use Reset in Reference Note to resume automatic formatting.</p>}
            <div className="repository-row wide">
              <label htmlFor={`${id}-source`}>1. Choose a source{sourceChoice}</label>
              {sourceButtons("Add source…", "Edit source…", true)}
            </div>
            <p>
              {[source?.author, source?.publish_date, repository?.name].filter((part) => part?.trim()).join(" · ") ||
                "Source details can be added with Edit source."}
            </p>
            {modern && template && <p>Uses the {template.name} template. Fields marked * are required; shared source fields are edited with Edit source.</p>}
            <label htmlFor={`${id}-consulted`}>
              2. What did you consult?
              <select id={`${id}-consulted`} required value={draft.guidance.consulted} onChange={(event) => setGuidance({ consulted: event.target.value as Consulted })}>
                <option value="">Choose the version you used…</option>
                {CONSULTED_VERSIONS.map((version) => (
                  <option key={version.value} value={version.value}>
                    {version.label}
                  </option>
                ))}
              </select>
            </label>
            <label htmlFor={`${id}-page`}>
              3. Which specific record or page?
              <input
                id={`${id}-page`}
                required
                placeholder="e.g. Mira Vale, birth entry, 14 May 1870; volume A, page 12, entry 48"
                value={draft.page}
                onChange={(event) => set({ page: event.target.value })}
              />
              <span className="hint">Include the person, record date and place, and enough detail to find the entry again.</span>
            </label>
            {perCitationFields.map((field) => (
              <label key={field.key} htmlFor={`${id}-cf-${field.key}`}>
                {field.label}
                {field.required ? " *" : ""}
                <input
                  id={`${id}-cf-${field.key}`}
                  value={draft.citationValues[field.key] ?? ""}
                  placeholder={field.hint ?? undefined}
                  onChange={(event) => set({ citationValues: { ...draft.citationValues, [field.key]: event.target.value } })}
                />
              </label>
            ))}
            <details className="wide" open={Boolean(draft.webAddress || draft.guidance.website || template?.fields.some((field) => field.key === "url" && field.citation_specific && field.required))}>
              <summary>Found online? Add the website and access date</summary>
              <div className="editor-form">
                <label>
                  Website name
                  <input value={draft.guidance.website} onChange={(event) => setGuidance({ website: event.target.value })} />
                </label>
                <label>
                  Record URL
                  <input type="url" value={draft.webAddress} onChange={(event) => set({ webAddress: event.target.value })} />
                </label>
                <label>
                  Date accessed
                  <span className="repository-row">
                    <input type="date" value={draft.guidance.accessed} onChange={(event) => setGuidance({ accessed: event.target.value })} />
                    <button type="button" onClick={() => setGuidance({ accessed: localToday() })}>
                      Use today
                    </button>
                  </span>
                </label>
                <label>
                  <span>
                    <input type="checkbox" checked={draft.includeWeb} onChange={(event) => set({ includeWeb: event.target.checked })} /> Include this access link and date in the reference note
                  </span>
                  {hasCitationUrlField(template) && <span className="hint">Your source template may also print its own URL field.</span>}
                </label>
              </div>
            </details>
            {draft.guidance.consulted && draft.guidance.consulted !== "original" && (
              <label>
                Original record reference, if supplied
                <input value={draft.guidance.original} onChange={(event) => setGuidance({ original: event.target.value })} />
              </label>
            )}
          </div>
          <NotePreview modern={modern} error={preview} note={shownNote} reminders={reminders} />
        </div>
      )}
      {tab === "source" && (
        <div className="editor-form" role="tabpanel" aria-label="Source">
          <div className="repository-row wide">
            <label htmlFor={`${id}-source`}>Source title:{sourceChoice}</label>
            {sourceButtons("New…", "Edit…", false)}
          </div>
          <p>
            {repository
              ? [repository.name, repository.address, repository.phone, repository.email].filter(Boolean).join(" · ")
              : "No repository is specified for this source"}
          </p>
          <label>
            Citation detail:
            <input placeholder="Volume, page, entry or record number" value={draft.page} onChange={(event) => set({ page: event.target.value })} />
          </label>
          <label>
            Citation text:
            <textarea rows={3} placeholder="A transcription or quotation from the source" value={draft.text} onChange={(event) => set({ text: event.target.value })} />
            <span>
              <input type="checkbox" checked={draft.includeText} onChange={(event) => set({ includeText: event.target.checked })} /> Include in reference note
            </span>
          </label>
          <label>
            Web address:
            <input type="url" placeholder="https://" value={draft.webAddress} onChange={(event) => set({ webAddress: event.target.value })} />
            <span>
              <input type="checkbox" checked={draft.includeWeb} onChange={(event) => set({ includeWeb: event.target.checked })} /> Include in reference note
            </span>
          </label>
          {citation && (
            <p>
              This citation is attached to {citation.link_count ?? 0}
              {citation.link_count === 1 ? " fact" : " facts"}.
            </p>
          )}
        </div>
      )}
      {tab === "note" && (
        <div className="editor-form" role="tabpanel" aria-label="Reference Note">
          <textarea className="wide" rows={9} aria-label="Reference note" value={shownNote} onChange={(event) => set({ override: event.target.value })} />
          <p className="hint">
            <button type="button" title="Discard manual edits and regenerate the note from the source and citation" onClick={() => set({ override: null })}>
              Reset
            </button>{" "}
            The reference note is generated from the source and this citation. Edit it to override the wording; Reset restores the generated text.
          </p>
        </div>
      )}
      {tab === "template" && (
        <div className="editor-form" role="tabpanel" aria-label="Template">
          <p>
            {template?.name ?? "None (free-form reference note)"}{" "}
            <button type="button" disabled={!source} onClick={() => source && setSourceEditor(source)}>
              Change in Edit Source…
            </button>
          </p>
          {(state.data?.conflicts ?? []).map((conflict) => (
            <p key={conflict} role="alert">
              {conflict}
            </p>
          ))}
          {(template?.fields ?? []).map((field) => (
            <label key={field.key}>
              {field.label}
              {field.required ? " *" : ""}
              <input
                readOnly={!field.citation_specific}
                value={merged[field.key] ?? ""}
                onChange={(event) => set({ citationValues: { ...draft.citationValues, [field.key]: event.target.value } })}
              />
            </label>
          ))}
          <button type="button" disabled={!template} onClick={formatted.refresh}>
            Preview reference
          </button>
          {formatted.data && (
            <div className="citation-preview wide">
              <p>{formatted.data.full}</p>
              <p>Bibliography: {formatted.data.bibliography}</p>
              <p>Short: {formatted.data.short}</p>
            </div>
          )}
        </div>
      )}
      {blocker && tab !== "note" && <p className="hint">{blocker}</p>}
      <div className="dialog-actions">
        <button type="button" onClick={onClose}>
          Cancel
        </button>
        <button type="submit" className="primary" disabled={action.busy || blocker !== null} onClick={() => void save()}>
          Save citation
        </button>
      </div>
      {quickSource && (
        <QuickSourceDialog
          revision={revision}
          onClose={() => setQuickSource(false)}
          onSaved={(savedId) => {
            setQuickSource(false);
            sources.refresh();
            chooseSource(savedId);
          }}
        />
      )}
      {sourceEditor !== null && (
        <SourceEditorDialog
          source={sourceEditor === "new" ? null : sourceEditor}
          revision={revision}
          onClose={() => setSourceEditor(null)}
          onSaved={(savedId) => {
            setSourceEditor(null);
            sources.refresh();
            state.refresh();
            if (savedId !== draft.sourceId) chooseSource(savedId || null);
          }}
        />
      )}
    </Dialog>
  );
}

function localToday(): string {
  const now = new Date();
  const two = (n: number) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}

function NotePreview({ modern, error, note, reminders }: { modern: boolean; error: string | null; note: string; reminders: string[] }) {
  return (
    <div className="citation-preview" aria-live="polite">
      <h3>{modern ? "Reference note · live preview" : "REFERENCE NOTE · LIVE PREVIEW"}</h3>
      <p className="citation-preview__note">{error ?? (note || "Your reference note will appear here as you add the source and record details.")}</p>
      <h3>Before you save</h3>
      {reminders.length ? (
        <ul className="reminders">
          {reminders.map((reminder) => (
            <li key={reminder}>{reminder}</li>
          ))}
        </ul>
      ) : (
        <>
          <p>{REMINDERS_DONE}</p>
          <p className="hint">These reminders check for missing details; they do not verify the evidence.</p>
        </>
      )}
      <details>
        <summary>What belongs in a citation?</summary>
        <p>
          Enough for anyone to find the same record again and judge it: who created it, what it is, when and where it was made, who holds it now, and the
          exact entry, page or image you used. Say which version you saw — the original, an image, an index or a transcription — because each can differ from
          the one before it.
        </p>
      </details>
    </div>
  );
}
