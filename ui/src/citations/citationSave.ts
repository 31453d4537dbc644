// What the citation editor saves and when it may: the field values a source
// template formats (the citation's own, the source's shared ones and the
// source record itself), the required fields still missing, and the one
// `save_citation` request with the message that blocks it otherwise.
import type { CitationGuidance, MasterSource } from "./referenceNote";
import { hasGuidance } from "./referenceNote";

export interface TemplateField {
  key: string;
  label: string;
  field_type: string;
  required: boolean;
  citation_specific: boolean;
  default: string | null;
  hint: string | null;
}

export interface SourceTemplate {
  id: string;
  name: string;
  category: string;
  fields: TemplateField[];
  bibliography_format: string | null;
  full_format: string | null;
  short_format: string | null;
}

export type FieldValues = Record<string, string>;

const filled = (text: string | null | undefined): text is string => typeof text === "string" && text.trim() !== "";

export interface MergeInput {
  template: SourceTemplate | null;
  citationValues: FieldValues;
  sourceValues: FieldValues;
  source: MasterSource | null;
  repositoryName: string | null;
  page: string;
  text: string;
  webAddress: string;
}

export function hasCitationUrlField(template: SourceTemplate | null): boolean {
  return Boolean(template?.fields.some((field) => field.key === "url" && field.citation_specific));
}

/** The values the template formats, in the order of precedence the editor promises. */
export function mergedFieldValues(input: MergeInput): FieldValues {
  const values: FieldValues = { ...input.citationValues };
  const perCitation = new Set(input.template?.fields.filter((field) => field.citation_specific).map((field) => field.key));
  for (const [key, value] of Object.entries(input.sourceValues))
    if (filled(value) && !(perCitation.has(key) && filled(values[key]))) values[key] = value;
  const source = input.source;
  const own: [string, string | null | undefined][] = source
    ? [
        ["title", source.title],
        ["author", source.author],
        ["publisher", source.publisher_name],
        ["publisher_location", source.publisher_location],
        ["published_date", source.publish_date],
        ["repository", input.repositoryName],
        ["publisher_place", source.publisher_location],
      ]
    : [];
  for (const [key, value] of own) if (filled(value)) values[key] = value;
  values.page = input.page;
  values.text = input.text;
  if (hasCitationUrlField(input.template)) values.url = input.webAddress;
  return values;
}

/** The labels of required fields with neither a value nor a default. */
export function missingRequiredFields(template: SourceTemplate | null, values: FieldValues): string[] {
  if (!template) return [];
  return template.fields.filter((field) => field.required && !filled(values[field.key]) && !filled(field.default)).map((field) => field.label);
}

function missingFieldsText(labels: readonly string[]): string {
  return `Complete template fields: ${labels.join(", ")}.`;
}

export interface CitationDraft {
  id: number | null;
  sourceId: number | null;
  page: string;
  text: string;
  includeText: boolean;
  webAddress: string;
  includeWeb: boolean;
  override: string | null;
  guidance: CitationGuidance;
  citationValues: FieldValues;
  /** The record a new citation is for. */
  target: { kind: string; id: number } | null;
}

export interface SaveContext {
  /** Source, template information and the lists have loaded without error, and the template is listed. */
  ready: boolean;
  template: SourceTemplate | null;
  merged: FieldValues;
  guidedTab: boolean;
}

export const NOT_READY_TEXT = "Wait for the source and template to finish loading, or choose another source.";
export const GUIDED_INCOMPLETE_TEXT = "Choose the version you consulted and identify the specific record or page.";

/** Why the draft cannot be saved now, or null. */
export function saveBlocker(draft: CitationDraft, context: SaveContext): string | null {
  if (draft.sourceId === null || !context.ready) return NOT_READY_TEXT;
  const missing = missingRequiredFields(context.template, context.merged);
  if (missing.length) return missingFieldsText(missing);
  if (context.guidedTab && (!draft.page.trim() || !draft.guidance.consulted)) return GUIDED_INCOMPLETE_TEXT;
  return null;
}

const trimmedOrNull = (text: string) => text.trim() || null;

/** The arguments of `save_citation` for a draft that may be saved. */
export function saveCitationArgs(draft: CitationDraft, template: SourceTemplate | null) {
  const fieldValues: FieldValues = { ...draft.citationValues };
  if (hasCitationUrlField(template)) fieldValues.url = draft.webAddress;
  return {
    id: draft.id,
    input: {
      master_source_id: draft.sourceId,
      page_number: trimmedOrNull(draft.page),
      comment: trimmedOrNull(draft.text),
      include_comment: draft.includeText,
      target: draft.id === null ? draft.target : null,
      certainty: null,
    },
    templateId: template?.id ?? null,
    fieldValues,
    extra: {
      web_address: trimmedOrNull(draft.webAddress),
      include_web: draft.includeWeb,
      reference_note: draft.override?.trim() ? draft.override : null,
      guidance: hasGuidance(draft.guidance) ? draft.guidance : null,
    },
  };
}
