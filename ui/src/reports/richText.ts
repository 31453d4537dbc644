// The rich text that report builders produce: a plain text or a list of
// runs, each run plain or styled (and maybe naming a person), and report
// cells that may carry a glyph, stars and a second line.

export interface StyledRun {
  text: string;
  bold?: boolean;
  italics?: boolean;
  muted?: boolean;
  sup?: boolean;
  smallCaps?: boolean;
  personId?: number;
}

export type Run = string | StyledRun;
export type TextValue = string | readonly Run[];

export function runText(run: Run): string {
  return typeof run === "string" ? run : run.text;
}

/** The runs joined; a superscript as "[" text "]". */
export function plainText(value: TextValue | null | undefined): string {
  if (value === null || value === undefined) return "";
  if (typeof value === "string") return value;
  return value.map((run) => (typeof run !== "string" && run.sup ? `[${run.text}]` : runText(run))).join("");
}

export function isBlank(value: TextValue | null | undefined): boolean {
  return plainText(value).trim() === "";
}

export function bold(text: string, personId?: number): StyledRun {
  return personId === undefined ? { text, bold: true } : { text, bold: true, personId };
}

export function italic(text: string, extra: Partial<StyledRun> = {}): StyledRun {
  return { ...extra, text, italics: true };
}

export function muted(text: string, extra: Partial<StyledRun> = {}): StyledRun {
  return { ...extra, text, muted: true };
}

export function superscript(text: string, extra: Partial<StyledRun> = {}): StyledRun {
  return { ...extra, text, sup: true };
}

export function smallCaps(text: string, extra: Partial<StyledRun> = {}): StyledRun {
  return { ...extra, text, smallCaps: true };
}

/** The non-blank parts with the separator between them, as one list of runs. */
export function joinParts(parts: readonly (TextValue | null | undefined)[], separator = " "): Run[] {
  const runs: Run[] = [];
  for (const part of parts) {
    if (part === null || part === undefined || isBlank(part)) continue;
    if (runs.length > 0) runs.push(separator);
    if (typeof part === "string") runs.push(part);
    else runs.push(...part);
  }
  return runs;
}

export const GLYPHS = {
  dot: "●",
  circle: "○",
  square: "■",
  diamond: "◆",
  triangle: "▲",
  box: "☐",
  boxChecked: "☑",
  star: "★",
  plus: "+",
} as const;

export interface CellPicture {
  id: number;
  guid: string;
}

export type ReportCell =
  | string
  | { glyph?: keyof typeof GLYPHS; stars?: number; text?: TextValue; sub?: TextValue; picture?: CellPicture };

export function cellText(cell: ReportCell, lineSeparator = "\n"): string {
  if (typeof cell === "string") return cell;
  const text = plainText(cell.text);
  const glyph = cell.glyph && text === "" ? GLYPHS[cell.glyph] ?? "" : "";
  const stars = "★".repeat(Math.min(4, Math.max(0, Math.floor(cell.stars ?? 0))));
  const first = [glyph, stars, text].filter((part) => part !== "").join(" ");
  return [first, plainText(cell.sub)].filter((line) => line !== "").join(lineSeparator);
}
