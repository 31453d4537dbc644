// What the citation fields of the Sources page edit and when they save,
// shared by the modern and the classic layout: the typed values, the
// wording box that follows the generated note until the user writes their
// own, and the saves made as the user leaves each field. A save that fails
// leaves the typed text in place.
import { useState } from "react";
import { saveCitation, saveCitationExtra, type JsonValue } from "../api/commands";
import type { ListedCitation, MasterSource, Repository } from "../citations/referenceNote";
import { freeFormNote, guidanceStep } from "../citations/referenceNote";

export interface FieldsCitation extends ListedCitation {
  master_source_id?: number | null;
  template_id?: string | null;
  field_values?: Record<string, string> | null;
}

export interface TypedFields {
  page: string;
  text: string;
  includeText: boolean;
  web: string;
  includeWeb: boolean;
}

export interface CitationFieldOptions {
  citation: FieldsCitation;
  sources: readonly MasterSource[];
  repository: Repository | null;
  /** Runs one save; answers whether it succeeded. */
  save: (step: () => Promise<unknown>) => Promise<boolean>;
  onSourceChosen: (sourceId: number) => void;
}

const orNull = (text: string) => (text === "" ? null : text);

/** The wording the reference note has without the user's own: the template's note with guidance, else the free-form note of the fields as typed. */
function generatedWording(citation: FieldsCitation, source: MasterSource | null, repositoryName: string | null, typed: TypedFields): string {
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
export function repositoryLine(repository: Repository | null, none = "No repository is recorded for this source."): string {
  if (!repository) return none;
  return [repository.name, repository.address, repository.phone, repository.email].filter((part) => part?.trim()).join(" · ");
}

export function useCitationFieldEdits({ citation, sources, repository, save, onSourceChosen }: CitationFieldOptions) {
  const [typed, setTyped] = useState<TypedFields>({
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
  // The citation's own source stays choosable even when the list lacks it.
  const choices = source || citation.master_source_id == null ? sources : [...sources, { id: citation.master_source_id, title: "Source" } as MasterSource];

  const saveCore = (next: TypedFields, sourceId = citation.master_source_id ?? null) =>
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

  return {
    typed,
    source,
    choices,
    wording,
    ownWording,
    setPage: (page: string) => setTyped({ ...typed, page }),
    setText: (text: string) => setTyped({ ...typed, text }),
    setWeb: (web: string) => setTyped({ ...typed, web }),
    setWording,
    chooseSource: (chosen: number) => void saveCore(typed, chosen).then((saved) => saved && onSourceChosen(chosen)),
    leaveCore: () => coreChanged && void saveCore(typed),
    includeText: (includeText: boolean) => {
      const next = { ...typed, includeText };
      setTyped(next);
      void saveCore(next);
    },
    leaveWeb: () => typed.web !== (citation.web_address ?? "") && void saveExtra({ web_address: orNull(typed.web) }),
    includeWeb: (includeWeb: boolean) => {
      setTyped({ ...typed, includeWeb });
      void saveExtra({ web_address: orNull(typed.web), include_web: includeWeb });
    },
    leaveWording: () => {
      const changes = wordingToSave(wording, generated, citation.reference_note);
      if (changes?.reference_note === null || (!changes && !ownWording)) setWording(null);
      if (changes) void saveExtra(changes);
    },
    resetWording: () => {
      setWording(null);
      void saveExtra({ reference_note: null });
    },
  };
}
