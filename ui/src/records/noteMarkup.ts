// The small markup notes may be written in: **bold**, *italic*, __underline__
// (nesting), a backslash before \ * _ for the character itself, "- " bullet
// lines and "1. " numbered lines. Markers only count where a writer plainly
// meant them, so "2 * 3 * 4" stays plain text.

import { htmlNoteText, looksLikeHtml } from "./noteHtml";

type InlineStyle = "bold" | "italic" | "underline";

interface StyledNode {
  style: InlineStyle;
  children: InlineContent;
}

export type InlineContent = (string | StyledNode)[];

export type NoteBlock =
  | { type: "paragraph"; content: InlineContent }
  | { type: "bullets"; items: InlineContent[] }
  | { type: "numbers"; start: number; items: InlineContent[] };

const ESCAPABLE = "\\*_";
const isBlank = (character: string | undefined) => character !== undefined && /\s/.test(character);

function isEscape(text: string, index: number): boolean {
  return text[index] === "\\" && index + 1 < text.length && ESCAPABLE.includes(text[index + 1]!);
}

// Where the marker opened at `open` closes, or -1.
function findClosing(text: string, open: number, marker: string): number {
  const contentStart = open + marker.length;
  if (contentStart >= text.length || isBlank(text[contentStart])) return -1;
  let index = contentStart + 1;
  while (index < text.length) {
    if (isEscape(text, index)) {
      index += 2;
      continue;
    }
    if (text.startsWith(marker, index) && !isBlank(text[index - 1])) {
      if (marker.length === 1) {
        if (text[index + 1] !== "*" && text[index - 1] !== "*") return index;
      } else {
        // A third marker character after the pair belongs to the styled text.
        let close = index;
        while (text[close + marker.length] === marker[0]) close += 1;
        return close;
      }
    }
    index += 1;
  }
  return -1;
}

const STYLE_OF: Readonly<Record<string, InlineStyle>> = { "**": "bold", __: "underline", "*": "italic" };

export function parseInline(text: string): InlineContent {
  const content: InlineContent = [];
  let plain = "";
  let index = 0;
  while (index < text.length) {
    if (isEscape(text, index)) {
      plain += text[index + 1];
      index += 2;
      continue;
    }
    const double = text.startsWith("**", index) || text.startsWith("__", index) ? text.slice(index, index + 2) : null;
    const candidates = [double, text[index] === "*" ? "*" : null].filter((marker): marker is string => marker !== null);
    let matched = false;
    for (const marker of candidates) {
      const close = findClosing(text, index, marker);
      if (close < 0) continue;
      if (plain !== "") content.push(plain);
      plain = "";
      content.push({ style: STYLE_OF[marker]!, children: parseInline(text.slice(index + marker.length, close)) });
      index = close + marker.length;
      matched = true;
      break;
    }
    if (!matched) {
      plain += text[index];
      index += 1;
    }
  }
  if (plain !== "") content.push(plain);
  return content;
}

const BULLET = /^- /;
const NUMBER = /^(\d+)\. /;

export function parseNoteBlocks(text: string): NoteBlock[] {
  const blocks: NoteBlock[] = [];
  for (const line of text.split(/\r?\n/)) {
    if (line.trim() === "") continue;
    const last = blocks[blocks.length - 1];
    const number = NUMBER.exec(line);
    if (BULLET.test(line)) {
      const item = parseInline(line.slice(2).trim());
      if (last?.type === "bullets") last.items.push(item);
      else blocks.push({ type: "bullets", items: [item] });
    } else if (number) {
      const item = parseInline(line.slice(number[0].length).trim());
      if (last?.type === "numbers") last.items.push(item);
      else blocks.push({ type: "numbers", start: Number(number[1]), items: [item] });
    } else {
      blocks.push({ type: "paragraph", content: parseInline(line.trim()) });
    }
  }
  return blocks;
}

function inlineText(content: InlineContent): string {
  return content.map((part) => (typeof part === "string" ? part : inlineText(part.children))).join("");
}

export type NoteFormat = "markup" | "plain";

export function noteFormatOf(format: string | null | undefined): NoteFormat {
  return format === "markup" ? "markup" : "plain";
}

/** The note as plain text for reports: markers and escapes gone, line ends kept; a plain note written as HTML by its text. */
export function notePlainText(text: string, format: string | null | undefined): string {
  if (noteFormatOf(format) === "plain") return looksLikeHtml(text) ? htmlNoteText(text) : text;
  return text
    .split("\n")
    .map((line) => inlineText(parseInline(line.replace(BULLET, "").replace(NUMBER, ""))))
    .join("\n");
}

export function isResearchNote(category: string | null | undefined): boolean {
  return (category ?? "").trim().toLowerCase() === "research";
}

/** "Person note" for the empty category, "Research note" for research ones, else the category. */
export function noteCategoryLabel(category: string | null | undefined): string {
  if ((category ?? "").trim() === "") return "Person note";
  return isResearchNote(category) ? "Research note" : category!;
}

export interface TextSelection {
  text: string;
  start: number;
  end: number;
}

/** Escapes what would otherwise read as markup, moving the selection with it. */
export function escapeForMarkup(selection: TextSelection): TextSelection {
  const { text } = selection;
  let escaped = "";
  let { start, end } = selection;
  for (let index = 0; index < text.length; index += 1) {
    const character = text[index]!;
    const needs =
      isEscape(text, index) || character === "*" || (character === "_" && (text[index - 1] === "_" || text[index + 1] === "_"));
    if (needs) {
      escaped += "\\";
      if (index < selection.start) start += 1;
      if (index < selection.end) end += 1;
    }
    escaped += character;
  }
  return { text: escaped, start, end };
}
