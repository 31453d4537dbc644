// The choices of the GEDCOM export screen turned into the back end's
// export options, the rule for when the choice selects anyone, and the
// sentences the screen shows for a preview and a finished export.

import { countOf } from "../kit/counts";

export type ExportScopeKind = "all" | "filter" | "selected";

export interface ExportChoices {
  scope: ExportScopeKind;
  /** The persons of the chosen saved filter, once evaluated. */
  filterIds: readonly number[] | null;
  selectedIds: readonly number[];
  ancestors: boolean;
  descendants: boolean;
  spouses: boolean;
  includeNotes: boolean;
  includeSources: boolean;
  includeMedia: boolean;
  excludePrivate: boolean;
  privatizeLiving: boolean;
}

export const DEFAULT_CHOICES: ExportChoices = {
  scope: "all",
  filterIds: null,
  selectedIds: [],
  ancestors: false,
  descendants: false,
  spouses: false,
  includeNotes: true,
  includeSources: true,
  includeMedia: true,
  excludePrivate: false,
  privatizeLiving: false,
};

export interface ExportOptions {
  scope: { people: number[]; ancestors: boolean; descendants: boolean; spouses: boolean };
  privatizeLiving: boolean;
  excludePrivate: boolean;
  includeNotes: boolean;
  includeSources: boolean;
  includeMedia: boolean;
  currentYear: number;
}

export interface ExportSummary {
  individuals: number;
  families: number;
  sources: number;
  path?: string;
  warnings?: string[];
}

export function exportOptions(choices: ExportChoices, currentYear: number): ExportOptions {
  const selected = choices.scope === "selected";
  const people = choices.scope === "all" ? [] : [...((selected ? choices.selectedIds : choices.filterIds) ?? [])];
  return {
    scope: { people, ancestors: selected && choices.ancestors, descendants: selected && choices.descendants, spouses: selected && choices.spouses },
    privatizeLiving: choices.privatizeLiving,
    excludePrivate: choices.excludePrivate,
    includeNotes: choices.includeNotes,
    includeSources: choices.includeSources,
    includeMedia: choices.includeMedia,
    currentYear,
  };
}

/** The whole file always; a filter or a selection only when it holds someone. */
export function scopeIsValid(choices: ExportChoices): boolean {
  if (choices.scope === "all") return true;
  if (choices.scope === "filter") return (choices.filterIds?.length ?? 0) > 0;
  return choices.selectedIds.length > 0;
}

/** Why nobody would be exported; null while the scope is valid. */
export function scopeProblem(choices: ExportChoices, filterError: string | null): string | null {
  if (scopeIsValid(choices)) return null;
  if (choices.scope === "selected") return "Choose at least one person to export.";
  if (filterError) return filterError;
  return choices.filterIds === null ? "Counting…" : "This filter includes no one.";
}

const withWarnings = (text: string, warnings: readonly string[] | undefined) => [text, ...(warnings ?? [])].join(" ");

export function previewLine(summary: ExportSummary): string {
  return withWarnings(
    `Will export ${countOf(summary.individuals, "person", "people")}, ${countOf(summary.families, "family", "families")} and ${countOf(summary.sources, "source", "sources")}.`,
    summary.warnings,
  );
}

export function exportedLine(summary: ExportSummary, path: string): string {
  return withWarnings(`Exported ${countOf(summary.individuals, "person", "people")} and ${countOf(summary.families, "family", "families")} to ${summary.path ?? path}.`, summary.warnings);
}

/** Adds the person when absent, removes them when chosen. */
export function toggled(ids: readonly number[], id: number): number[] {
  return ids.includes(id) ? ids.filter((each) => each !== id) : [...ids, id];
}

export const PRIVATIZE_HINT =
  "People with no death, burial, cremation or probate fact are presumed living when their earliest birth, christening or baptism is within the last 100 years, or when none of these has a readable date. Other dated facts, such as an occupation or a residence, do not count. They are exported as “Living” with their surname only; their facts, notes, sources and media are left out.";

export const EXPORT_HINT = "Media files are referenced, not bundled. Choose a new filename; existing files are never overwritten.";
