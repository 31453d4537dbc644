// The words of a finished GEDCOM merge.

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
  const media = result.media > 0 ? `, ${result.media} media items` : "";
  return `Merged ${result.individuals} people, ${result.families} families, ${result.sources} sources${media} and ${result.notes} notes.`;
}
