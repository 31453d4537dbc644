// The little markup of a book's free texts: "# ", "## " and "### " start
// headings, "- " and "* " start bullets; inline, ***bold italic***,
// **bold** and *italic*, nested as written. The PDF prints the marked
// lines; checks and titles read the plain text with the marks removed.
import type { PdfNode } from "../pdf/pdfDefinition";

interface MarkupRun {
  text: string;
  bold: boolean;
  italics: boolean;
}

export type MarkupLine =
  | { kind: "heading"; level: 1 | 2 | 3; runs: MarkupRun[] }
  | { kind: "bullet"; runs: MarkupRun[] }
  | { kind: "line"; runs: MarkupRun[] }
  | { kind: "empty" };

// Marks close only on the same run of asterisks they opened with.
function inlineRuns(text: string, bold = false, italics = false): MarkupRun[] {
  const runs: MarkupRun[] = [];
  let rest = text;
  while (rest !== "") {
    const open = /\*{1,3}/.exec(rest);
    if (!open) break;
    const mark = open[0];
    const body = rest.slice(open.index + mark.length);
    const close = closingMark(body, mark.length);
    if (close < 0) {
      runs.push({ text: rest.slice(0, open.index + mark.length), bold, italics });
      rest = body;
      continue;
    }
    if (open.index > 0) runs.push({ text: rest.slice(0, open.index), bold, italics });
    const inner = body.slice(0, close);
    runs.push(...inlineRuns(inner, bold || mark.length >= 2, italics || mark.length !== 2));
    rest = body.slice(close + mark.length);
  }
  if (rest !== "") runs.push({ text: rest, bold, italics });
  return mergeRuns(runs);
}

// The index of the mark of `length` asterisks that closes a span, skipping
// the spans of other lengths nested inside it.
function closingMark(body: string, length: number): number {
  let at = 0;
  while (at < body.length) {
    const next = /\*{1,3}/.exec(body.slice(at));
    if (!next) return -1;
    const start = at + next.index;
    const found = next[0].length;
    if (found === length) return start;
    // A nested span of another length: step over it when it closes.
    const inner = closingMark(body.slice(start + found), found);
    at = inner < 0 ? start + found : start + found + inner + found;
  }
  return -1;
}

function mergeRuns(runs: MarkupRun[]): MarkupRun[] {
  const merged: MarkupRun[] = [];
  for (const run of runs) {
    if (run.text === "") continue;
    const last = merged.at(-1);
    if (last && last.bold === run.bold && last.italics === run.italics) last.text += run.text;
    else merged.push({ ...run });
  }
  return merged;
}

export function parseMarkup(text: string): MarkupLine[] {
  return text.split(/\r?\n/).map((line): MarkupLine => {
    const heading = /^(#{1,3}) (.*)$/.exec(line);
    if (heading) return { kind: "heading", level: heading[1]!.length as 1 | 2 | 3, runs: inlineRuns(heading[2]!) };
    const bullet = /^[-*] (.*)$/.exec(line);
    if (bullet) return { kind: "bullet", runs: inlineRuns(bullet[1]!) };
    if (line.trim() === "") return { kind: "empty" };
    return { kind: "line", runs: inlineRuns(line) };
  });
}

/** The text with its marks removed. */
export function plainMarkup(text: string): string {
  return parseMarkup(text)
    .map((line) => (line.kind === "empty" ? "" : line.runs.map((run) => run.text).join("")))
    .join("\n");
}

const runNodes = (runs: readonly MarkupRun[]) => runs.map((run) => ({ text: run.text, ...(run.bold ? { bold: true } : {}), ...(run.italics ? { italics: true } : {}) }));

/** The marked text as PDF paragraphs at the given body size. */
export function markupContent(text: string, fontSize: number, alignment?: "center"): PdfNode[] {
  return parseMarkup(text).map((line): PdfNode => {
    const aligned = alignment ? { alignment } : {};
    switch (line.kind) {
      case "heading":
        return { text: runNodes(line.runs), bold: true, fontSize: 20 - 2 * line.level, margin: [0, 0, 0, 8], ...aligned };
      case "bullet":
        return { text: [{ text: "• " }, ...runNodes(line.runs)], fontSize, margin: [0, 0, 0, 3], ...aligned };
      case "line":
        return { text: runNodes(line.runs), fontSize, margin: [0, 0, 0, 3], ...aligned };
      case "empty":
        return { text: " ", fontSize, margin: [0, 0, 0, 3] };
    }
  });
}
