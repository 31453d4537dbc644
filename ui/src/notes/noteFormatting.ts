// The note editor's format buttons: bold, italic and underline toggle
// per line over the selection; bullets and numbers toggle over the whole
// lines it touches. Each answers the new text with the selection to keep.

import type { TextSelection } from "../records/noteMarkup";

export type NoteFormatAction = "bold" | "italic" | "underline" | "bullets" | "numbers";

const MARKERS = { bold: "**", italic: "*", underline: "__" } as const;

interface Part {
  start: number;
  end: number;
}

// Per line touched, the selected part without surrounding blanks.
function selectedParts(text: string, start: number, end: number): Part[] {
  const parts: Part[] = [];
  let lineStart = 0;
  for (const line of text.split("\n")) {
    const lineEnd = lineStart + line.length;
    let from = Math.max(start, lineStart);
    let to = Math.min(end, lineEnd);
    while (from < to && /\s/.test(text[from]!)) from += 1;
    while (to > from && /\s/.test(text[to - 1]!)) to -= 1;
    if (from < to) parts.push({ start: from, end: to });
    lineStart = lineEnd + 1;
  }
  return parts;
}

function runBefore(text: string, index: number, character: string): number {
  let count = 0;
  while (index - count - 1 >= 0 && text[index - count - 1] === character) count += 1;
  return count;
}

function runAfter(text: string, index: number, character: string): number {
  let count = 0;
  while (text[index + count] === character) count += 1;
  return count;
}

function markerRunCounts(format: keyof typeof MARKERS, count: number): boolean {
  if (format === "italic") return count % 2 === 1;
  if (format === "bold") return count >= 2;
  return count === 2;
}

type Found = "outside" | "inside" | null;

function formattedSides(text: string, part: Part, format: keyof typeof MARKERS): { open: Found; close: Found } {
  const marker = MARKERS[format];
  const inner = text.slice(part.start, part.end);
  if (inner === marker + marker) return { open: null, close: null };
  const character = marker[0]!;
  const open = markerRunCounts(format, runBefore(text, part.start, character))
    ? "outside"
    : inner.startsWith(marker) && inner.length >= 2 * marker.length
      ? "inside"
      : null;
  const close = markerRunCounts(format, runAfter(text, part.end, character))
    ? "outside"
    : inner.endsWith(marker) && inner.length >= 2 * marker.length
      ? "inside"
      : null;
  return { open, close };
}

function applyInline(selection: TextSelection, format: keyof typeof MARKERS, start: number, end: number): TextSelection {
  const marker = MARKERS[format];
  const size = marker.length;
  let { text } = selection;
  const parts = selectedParts(text, start, end);
  if (parts.length === 0) {
    return { text: text.slice(0, end) + marker + marker + text.slice(end), start: end + size, end: end + size };
  }
  const sides = parts.map((part) => formattedSides(text, part, format));
  const remove = sides.every((side) => side.open !== null && side.close !== null);
  // From the last part to the first, so earlier positions stay valid.
  for (let index = parts.length - 1; index >= 0; index -= 1) {
    const part = parts[index]!;
    const side = sides[index]!;
    if (!remove) {
      text = text.slice(0, part.start) + marker + text.slice(part.start, part.end) + marker + text.slice(part.end);
      continue;
    }
    const closeAt = side.close === "outside" ? part.end : part.end - size;
    text = text.slice(0, closeAt) + text.slice(closeAt + size);
    const openAt = side.open === "outside" ? part.start - size : part.start;
    text = text.slice(0, openAt) + text.slice(openAt + size);
  }
  const first = parts[0]!;
  const last = parts[parts.length - 1]!;
  const shift = 2 * size * (parts.length - 1);
  if (!remove) return { text, start: first.start + size, end: last.end + size + shift };
  // Every removed part is 2 × size shorter; its opening marker stood before its end.
  const firstStart = sides[0]!.open === "outside" ? first.start - size : first.start;
  const lastEnd = last.end - shift - size - (sides[sides.length - 1]!.close === "inside" ? size : 0);
  return { text, start: firstStart, end: lastEnd };
}

const LIST_MARKER = /^(?:- |\d+\. )/;

function applyList(selection: TextSelection, format: "bullets" | "numbers", start: number, end: number): TextSelection {
  const { text } = selection;
  const spanStart = text.lastIndexOf("\n", start - 1) + 1;
  const lastPosition = end > start && text[end - 1] === "\n" ? end - 1 : end;
  const nextBreak = text.indexOf("\n", lastPosition);
  const spanEnd = nextBreak < 0 ? text.length : nextBreak;
  const lines = text.slice(spanStart, spanEnd).split("\n");
  const own = format === "bullets" ? /^- / : /^\d+\. /;
  const filled = lines.filter((line) => line.trim() !== "");
  const toggleOff = filled.length > 0 && filled.every((line) => own.test(line));
  let number = 0;
  const changed = lines.map((line) => {
    if (line.trim() === "") return line;
    if (toggleOff) return line.replace(own, "");
    number += 1;
    return (format === "bullets" ? "- " : `${number}. `) + line.replace(LIST_MARKER, "");
  });
  const span = changed.join("\n");
  return { text: text.slice(0, spanStart) + span + text.slice(spanEnd), start: spanStart, end: spanStart + span.length };
}

export function applyNoteFormat(selection: TextSelection, format: NoteFormatAction): TextSelection {
  const length = selection.text.length;
  const a = Math.min(Math.max(selection.start, 0), length);
  const b = Math.min(Math.max(selection.end, 0), length);
  const [start, end] = a <= b ? [a, b] : [b, a];
  if (format === "bullets" || format === "numbers") return applyList(selection, format, start, end);
  return applyInline(selection, format, start, end);
}
