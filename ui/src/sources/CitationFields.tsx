// The chosen citation's own fields, edited in place on the Sources page:
// its source, what was consulted, the citation text, the web address and
// the reference note's wording. Each field is saved as the user leaves it,
// as one step Ctrl+Z undoes; a save that fails leaves the typed text.
import { useId, useState } from "react";
import { saveCitation, saveCitationExtra, type JsonValue } from "../api/commands";
import type { ListedCitation, MasterSource, Repository } from "./referenceNote";
import { freeFormNote, guidanceStep } from "./referenceNote";

export interface FieldsCitation extends ListedCitation {
  master_source_id?: number | null;
  template_id?: string | null;
  field_values?: Record<string, string> | null;
}

export interface CitationFieldsProps {
  citation: FieldsCitation;
  /** Whether the fields are shown; the choice is kept while moving between citations. */
  open: boolean;
  onToggle: () => void;
  sources: readonly MasterSource[];
  repository: Repository | null;
  /** Runs one save; answers whether it succeeded. */
  save: (step: () => Promise<unknown>) => Promise<boolean>;
  onSourceChosen: (sourceId: number) => void;
  onNewSource: () => void;
  onEditSource: () => void;
}

interface Typed {
  page: string;
  text: string;
  includeText: boolean;
  web: string;
  includeWeb: boolean;
}

const orNull = (text: string) => (text === "" ? null : text);

/** The wording the reference note has without the user's own: the template's note with guidance, else the free-form note of the fields as typed. */
export function generatedWording(citation: FieldsCitation, source: MasterSource | null, repositoryName: string | null, typed: Typed): string {
  const detail = { page: orNull(typed.page), text: orNull(typed.text), includeText: typed.includeText, webAddress: orNull(typed.web), includeWeb: typed.includeWeb, guidance: citation.guidance ?? null };
  if (citation.footnote?.trim()) return guidanceStep(citation.footnote.trim(), detail);
  return source ? freeFormNote(source, detail, repositoryName) : "";
}

/** What leaving the wording box stores: null to drop the user's wording, a text to keep, or nothing to do. */
export function wordingToSave(typed: string, generated: string, stored: string | null | undefined): { reference_note: string | null } | null {
  if (typed.trim() === "" || typed.trim() === generated.trim()) return stored ? { reference_note: null } : null;
  return typed === stored ? null : { reference_note: typed };
}

/** "name · address · phone · email" of the repository, or the sentence saying there is none. */
export function repositoryLine(repository: Repository | null): string {
  if (!repository) return "No repository is recorded for this source.";
  return [repository.name, repository.address, repository.phone, repository.email].filter((part) => part?.trim()).join(" · ");
}

export function CitationFields({ citation, open, onToggle, sources, repository, save, onSourceChosen, onNewSource, onEditSource }: CitationFieldsProps) {
  const id = useId();
  const [typed, setTyped] = useState<Typed>({
    page: citation.page_number ?? "",
    text: citation.comment ?? "",
    includeText: Boolean(citation.include_comment),
    web: citation.web_address ?? "",
    includeWeb: Boolean(citation.include_web),
  });
  const source = sources.find((entry) => entry.id === citation.master_source_id) ?? null;
  const generated = generatedWording(citation, source, repository?.name ?? null, typed);
  const ownWording = Boolean(citation.reference_note?.trim());
  // Null while the box follows the generated wording, which changes as the fields are typed.
  const [editedWording, setWording] = useState<string | null>(ownWording ? (citation.reference_note ?? "") : null);
  const wording = editedWording ?? generated;
  const choices = source || citation.master_source_id == null ? sources : [...sources, { id: citation.master_source_id, title: "Source" } as MasterSource];

  const saveCore = (next: Typed, sourceId = citation.master_source_id ?? null) =>
    save(() =>
      saveCitation({
        id: citation.id,
        input: { master_source_id: sourceId, page_number: orNull(next.page), comment: orNull(next.text), include_comment: next.includeText, target: null, certainty: null },
        templateId: citation.template_id ?? null,
        fieldValues: citation.field_values ?? {},
      }),
    );
  const saveExtra = (changes: Record<string, JsonValue>) =>
    save(() =>
      saveCitationExtra({
        id: citation.id,
        extra: { guidance: (citation.guidance ?? null) as JsonValue, web_address: citation.web_address ?? null, include_web: Boolean(citation.include_web), reference_note: citation.reference_note ?? null, ...changes },
      }),
    );
  const coreChanged = typed.page !== (citation.page_number ?? "") || typed.text !== (citation.comment ?? "");
  const leaveWording = () => {
    const changes = wordingToSave(wording, generated, citation.reference_note);
    if (changes?.reference_note === null || (!changes && !ownWording)) setWording(null);
    if (changes) void saveExtra(changes);
  };

  return (
    <section className="sources-fields" aria-labelledby={`${id}-h`}>
      <h3 id={`${id}-h`}>
        <button type="button" className="link" aria-expanded={open} onClick={onToggle}>
          Citation fields
        </button>
      </h3>
      {open && (
        <div className="sources-fields__body">
          <p className="hint">Changes are saved when you leave a field. Edit opens every field, including the template.</p>
          <label htmlFor={`${id}-source`}>{citation.template_id ? "Source · template source" : "Source"}</label>
          <div className="sources-fields__row">
            <select
              id={`${id}-source`}
              value={citation.master_source_id ?? ""}
              onChange={(event) => {
                const chosen = Number(event.target.value);
                void saveCore(typed, chosen).then((saved) => saved && onSourceChosen(chosen));
              }}
            >
              {choices.map((entry) => (
                <option key={entry.id} value={entry.id}>
                  {entry.title}
                </option>
              ))}
            </select>
            <button type="button" onClick={onNewSource}>
              New source…
            </button>
            <button type="button" disabled={!source} onClick={onEditSource}>
              Edit source…
            </button>
          </div>
          <span className="sources-fields__label">Repository</span>
          <p className="sources-fields__readonly">{repositoryLine(repository)}</p>
          <label htmlFor={`${id}-page`}>Citation detail</label>
          <textarea id={`${id}-page`} rows={2} value={typed.page} onChange={(event) => setTyped({ ...typed, page: event.target.value })} onBlur={() => coreChanged && void saveCore(typed)} />
          <label htmlFor={`${id}-text`}>Citation text</label>
          <textarea id={`${id}-text`} rows={3} value={typed.text} onChange={(event) => setTyped({ ...typed, text: event.target.value })} onBlur={() => coreChanged && void saveCore(typed)} />
          <IncludeBox
            checked={typed.includeText}
            onChange={(includeText) => {
              const next = { ...typed, includeText };
              setTyped(next);
              void saveCore(next);
            }}
          />
          <label htmlFor={`${id}-web`}>Web address</label>
          <input
            id={`${id}-web`}
            type="url"
            value={typed.web}
            onChange={(event) => setTyped({ ...typed, web: event.target.value })}
            onKeyDown={(event) => event.key === "Enter" && event.currentTarget.blur()}
            onBlur={() => typed.web !== (citation.web_address ?? "") && void saveExtra({ web_address: orNull(typed.web) })}
          />
          <IncludeBox
            checked={typed.includeWeb}
            onChange={(includeWeb) => {
              setTyped({ ...typed, includeWeb });
              void saveExtra({ web_address: orNull(typed.web), include_web: includeWeb });
            }}
          />
          <div className="sources-fields__row">
            <label htmlFor={`${id}-note`}>Reference note wording</label>
            <button
              type="button"
              title="Discard manual edits and regenerate the reference note"
              disabled={!ownWording}
              onClick={() => {
                setWording(null);
                void saveExtra({ reference_note: null });
              }}
            >
              Reset
            </button>
          </div>
          <textarea id={`${id}-note`} rows={3} value={wording} onChange={(event) => setWording(event.target.value)} onBlur={leaveWording} />
          <p className="hint">Edit to override the generated wording; Reset restores it.</p>
        </div>
      )}
    </section>
  );
}

function IncludeBox({ checked, onChange }: { checked: boolean; onChange: (checked: boolean) => void }) {
  return (
    <label className="check">
      <input type="checkbox" checked={checked} onChange={(event) => onChange(event.target.checked)} />
      Include in reference note
    </label>
  );
}
