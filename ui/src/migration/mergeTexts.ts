// The words of a finished GEDCOM merge.

import { countOf, formatCount } from "../kit/counts";

/** The answer of `merge_gedcom`. */
export interface MergeResult {
  individuals: number;
  families: number;
  sources: number;
  media: number;
  notes: number;
  errors: string[];
}

/** How many of a merge's errors are listed; the heading still counts them all. */
export const LISTED_MERGE_ERRORS = 50;

/** "Merged 3 people, 1 families, 0 sources, 2 media items and 0 notes." (media only when any). */
export function mergedSentence(result: MergeResult): string {
  const media = result.media > 0 ? `, ${countOf(result.media, "media item", "media items")}` : "";
  return `Merged ${countOf(result.individuals, "person", "people")}, ${countOf(result.families, "family", "families")}, ${countOf(result.sources, "source", "sources")}${media} and ${countOf(result.notes, "note", "notes")}.`;
}

/** How many of a file's problems the question before a merge lists. */
const ASKED_MERGE_PROBLEMS = 5;

/** The question asked before a file whose preview found problems is merged into the tree. */
export function mergeProblemsQuestion(warnings: readonly string[], treeName: string): string {
  const listed = warnings.slice(0, ASKED_MERGE_PROBLEMS).map((warning) => `• ${warning}`);
  const more = warnings.length - listed.length;
  if (more > 0) listed.push(`… and ${formatCount(more)} more.`);
  const heading = warnings.length === 1 ? "This file has a problem:" : `This file has ${formatCount(warnings.length)} problems:`;
  return `${heading}\n\n${listed.join("\n")}\n\nMerge it into ${treeName} anyway?`;
}
