// Source endnotes of a report: each distinct source title and page cited
// gets one number the first time it is cited, and a fact's citations show
// as a superscript of those numbers ("1–3,5").
import type { ReportCitation } from "./reportDataset";
import type { EndnotesBlock } from "./reportDocument";
import { italic, superscript, type Run, type StyledRun } from "./richText";

/** Sorted numbers without repeats; runs of three or more as "first–last". */
export function numberRanges(numbers: readonly number[]): string {
  const sorted = [...new Set(numbers)].sort((a, b) => a - b);
  const parts: string[] = [];
  for (let start = 0; start < sorted.length; ) {
    let end = start;
    while (end + 1 < sorted.length && sorted[end + 1] === sorted[end]! + 1) end++;
    if (end - start >= 2) parts.push(`${sorted[start]}–${sorted[end]}`);
    else for (let index = start; index <= end; index++) parts.push(String(sorted[index]));
    start = end + 1;
  }
  return parts.join(",");
}

export class SourceEndnotes {
  private readonly numbers = new Map<string, number>();
  private readonly notes: { number: number; text: Run[] }[] = [];

  /** The endnote number of a citation, given when it is first seen. */
  numberOf(citation: Pick<ReportCitation, "source" | "page">): number {
    const title = (citation.source ?? "").trim() || "[no source title]";
    const page = (citation.page ?? "").trim();
    const key = JSON.stringify([title, page]);
    let number = this.numbers.get(key);
    if (number === undefined) {
      number = this.notes.length + 1;
      this.numbers.set(key, number);
      this.notes.push({ number, text: page ? [italic(title), `, ${page}.`] : [italic(title), "."] });
    }
    return number;
  }

  /** The superscript of a fact's citations, or null without any. */
  superscript(citations: readonly Pick<ReportCitation, "source" | "page">[] | undefined): StyledRun | null {
    if (!citations || citations.length === 0) return null;
    return superscript(numberRanges(citations.map((citation) => this.numberOf(citation))));
  }

  /** The endnotes block, or null when nothing was cited. */
  block(title = "Sources"): EndnotesBlock | null {
    return this.notes.length === 0 ? null : { type: "endnotes", title, notes: this.notes.map((note) => ({ ...note })) };
  }
}
