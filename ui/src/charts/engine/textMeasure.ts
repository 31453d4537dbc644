// Text widths from a fixed table, never from the display engine, so a
// chart lays out the same in every window and in the printed file. Letters
// drawn by the PDF's fallback faces take those faces' widths: Chinese,
// Japanese and full-width forms are one em wide; other scripts' letters
// take about the mean advance of their Noto faces (Arabic and Hebrew as
// shaped in names, where joined letters are narrower).

/** Helvetica widths in thousandths of an em for the characters 32–126. */
const HELVETICA = [
  278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556, 556, 556, 556, 556, 556,
  556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
  667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278, 556,
  556, 222, 222, 500, 222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584,
];
const EN_DASH = 556;
const OTHER = 600;

const FULL_WIDTH = /[\p{scx=Han}\p{scx=Hiragana}\p{scx=Katakana}\p{scx=Bopomofo}\u3000-\u303F\u3200-\u33FF\uFE30-\uFE4F\uFF00-\uFF60\uFFE0-\uFFE6]/u;

// Thousandths of an em per letter of each script the fallback faces draw.
const SCRIPT_WIDTHS: [RegExp, number][] = (
  [
    ["Hangul", 920], ["Arabic", 500], ["Hebrew", 480], ["Armenian", 650], ["Georgian", 690], ["Devanagari", 650],
    ["Bengali", 660], ["Gujarati", 680], ["Gurmukhi", 640], ["Tamil", 1080], ["Telugu", 780], ["Kannada", 820],
    ["Malayalam", 1080], ["Sinhala", 990], ["Thai", 590], ["Lao", 600], ["Khmer", 760], ["Myanmar", 890], ["Ethiopic", 730],
  ] as const
).map(([script, width]) => [new RegExp(`\\p{scx=${script}}`, "u"), width]);

function otherWidth(character: string): number {
  if (character === "–") return EN_DASH;
  if (character < "\u0530") return OTHER;
  if (FULL_WIDTH.test(character)) return 1000;
  return SCRIPT_WIDTHS.find(([pattern]) => pattern.test(character))?.[1] ?? OTHER;
}

export interface TextStyle {
  size: number;
  bold: boolean;
  serif: boolean;
}

export function measureText(text: string, style: TextStyle): number {
  let units = 0;
  for (const character of text) {
    const code = character.codePointAt(0)!;
    units += code >= 32 && code <= 126 ? HELVETICA[code - 32]! : otherWidth(character);
  }
  return (units * style.size) / 1000 * (style.bold ? 1.08 : 1) * (style.serif ? 1.06 : 1);
}

const wordsOf = (text: string) => text.split(" ").filter((word) => word !== "");

/** Greedy word wrapping; a word wider than the width stands alone. */
export function wrapText(text: string, width: number, style: TextStyle): string[] {
  const lines: string[] = [];
  let line = "";
  for (const word of wordsOf(text)) {
    const candidate = line === "" ? word : `${line} ${word}`;
    if (line !== "" && measureText(candidate, style) > width) {
      lines.push(line);
      line = word;
    } else {
      line = candidate;
    }
  }
  if (line !== "" || lines.length === 0) lines.push(line);
  return lines;
}

export interface StyledRun<E extends string = string> {
  text: string;
  el: E;
}

interface Word<E extends string> {
  text: string;
  el: E;
}

function joinRuns<E extends string>(words: readonly Word<E>[]): StyledRun<E>[] {
  const runs: StyledRun<E>[] = [];
  for (const word of words) {
    const last = runs[runs.length - 1];
    if (last && last.el === word.el) last.text = `${last.text} ${word.text}`;
    else runs.push({ text: word.text, el: word.el });
  }
  return runs;
}

/** The width of runs written one after the other with a blank between them. */
export function measureRuns<E extends string>(runs: readonly StyledRun<E>[], styleOf: (el: E) => TextStyle): number {
  const words = runs.flatMap((run) => wordsOf(run.text).map((text) => ({ text, el: run.el })));
  return words.reduce((width, word, index) => {
    const style = styleOf(word.el);
    return width + measureText(word.text, style) + (index > 0 ? measureText(" ", style) : 0);
  }, 0);
}

/**
 * Wraps runs word by word, each word in its own element's font and the
 * blank before a word in that word's font; words of one element on a line
 * are joined back into one run.
 */
export function wrapRuns<E extends string>(runs: readonly StyledRun<E>[], width: number, styleOf: (el: E) => TextStyle): StyledRun<E>[][] {
  const words = runs.flatMap((run) => wordsOf(run.text).map((text) => ({ text, el: run.el })));
  const lines: Word<E>[][] = [];
  let line: Word<E>[] = [];
  let lineWidth = 0;
  for (const word of words) {
    const style = styleOf(word.el);
    const wordWidth = measureText(word.text, style);
    const withBlank = lineWidth + measureText(" ", style) + wordWidth;
    if (line.length > 0 && withBlank > width) {
      lines.push(line);
      [line, lineWidth] = [[word], wordWidth];
    } else {
      lineWidth = line.length === 0 ? wordWidth : withBlank;
      line.push(word);
    }
  }
  if (line.length > 0 || lines.length === 0) lines.push(line);
  return lines.map(joinRuns);
}
