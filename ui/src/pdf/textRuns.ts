// A line of text as the PDF draws it: cut into runs, each drawn by one
// font, in visual order. Letters Roboto and Noto Serif lack (Arabic,
// Hebrew, Chinese, Japanese, Korean, the Indic scripts, Thai, Armenian,
// Georgian, …) go to the fallback face of their script (fallbackFonts.ts); right-to-left text is put in visual order by the Unicode
// bidirectional algorithm (bidi-js), on a left-to-right base as the screen
// shows it.
//
// The PDF builder's font engine shapes a right-to-left word itself (Arabic
// joining forms) and lays its glyphs out right to left, so each such word
// stays in its logical order as a run of its own, and only the words and
// the runs between them are put in visual order here.
import bidiFactory from "bidi-js";
import { FACE_SCRIPTS, type FaceScript, type FallbackScript } from "./fallbackFonts";

export interface TextRun {
  text: string;
  /** The fallback script whose face draws the run; none for the primary font. */
  script: FallbackScript | null;
}

type Letters = FaceScript | "CJK";

// Everything that may need a fallback face or reordering: the blocks from
// Armenian to the Vedic extensions, the Georgian and Ethiopic supplements,
// the CJK blocks and forms, the Indic and Southeast Asian extensions, Hangul,
// the right-to-left presentation forms and all beyond the first plane. Text
// without any of them is printed as it is.
const NEEDS_CARE = /[\u0530-\u1CFF\u2D00-\u2DFF\u2E80-\uA4CF\uA800-\uABFF\uAC00-\uD7FF\uF900-\uFAFF\uFB1D-\uFDFF\uFE30-\uFE4F\uFE70-\uFEFF\uFF00-\uFFEF\u{10000}-\u{3FFFF}]/u;
const RIGHT_TO_LEFT = /[\u0590-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFF]/;
// A letter goes by its script; a sign shared between scripts (a comma, an
// ideographic full stop, a danda) goes to a fallback face only when none of
// the primary fonts' scripts uses it.
const CJK_SCRIPTS = ["Han", "Hiragana", "Katakana", "Hangul", "Bopomofo"];
const LETTERS: [RegExp, Letters][] = [
  ...FACE_SCRIPTS.map((script): [RegExp, Letters] => [new RegExp(`\\p{sc=${script}}`, "u"), script]),
  [new RegExp(`[${CJK_SCRIPTS.map((script) => `\\p{sc=${script}}`).join("")}]`, "u"), "CJK"],
];
const PRIMARY_SIGN = /[\p{scx=Latin}\p{scx=Greek}\p{scx=Cyrillic}]/u;
const SIGNS = new Map<Letters, RegExp>([
  ...FACE_SCRIPTS.map((script): [Letters, RegExp] => [script, new RegExp(`\\p{scx=${script}}`, "u")]),
  ["CJK", new RegExp(`[${CJK_SCRIPTS.map((script) => `\\p{scx=${script}}`).join("")}\\u3000-\\u303F\\u3200-\\u33FF\\uFE30-\\uFE4F\\uFF00-\\uFFEF]`, "u")],
]);
const KANA = /[\p{sc=Hiragana}\p{sc=Katakana}]/u;
const HANGUL = /\p{sc=Hangul}/u;
const MARK = /\p{M}/u;
const JOINER = /\p{Cf}/u;
const SPACE = /\s/;

let bidi: ReturnType<typeof bidiFactory> | null = null;

function lettersOf(character: string): Letters | null {
  const letter = LETTERS.find(([pattern]) => pattern.test(character));
  if (letter) return letter[1];
  if (PRIMARY_SIGN.test(character)) return null;
  for (const [letters, pattern] of SIGNS) if (pattern.test(character)) return letters;
  return null;
}

const isLetter = (character: string) => LETTERS.some(([pattern]) => pattern.test(character));

// Han letters are drawn in the Japanese or Korean form when the run or the
// text around it has kana or Hangul, else in the Simplified Chinese form.
function cjkScript(run: string, context: string): FallbackScript {
  if (KANA.test(run)) return "CJK-JP";
  if (HANGUL.test(run)) return "CJK-KR";
  if (KANA.test(context)) return "CJK-JP";
  if (HANGUL.test(context)) return "CJK-KR";
  return "CJK-SC";
}

interface Piece {
  text: string;
  letters: Letters | null;
  /** A right-to-left word, kept in logical order as a run of its own. */
  word: boolean;
}

// Characters in visual order cut where the font changes: a mark stays with
// the letter before it, a sign shared by several scripts with the letters
// before it when theirs is one of them, and a blank between two letters of
// one script in their run.
function piecesByLetters(text: string): Piece[] {
  const characters = [...text];
  const kinds = characters.map((character) => (SPACE.test(character) ? null : lettersOf(character)));
  for (let index = 1; index < characters.length; index += 1) {
    const [character, before] = [characters[index]!, kinds[index - 1]!];
    if (kinds[index] === null && MARK.test(character)) kinds[index] = before;
    else if (kinds[index] !== null && before !== null && !isLetter(character) && SIGNS.get(before)!.test(character)) kinds[index] = before;
  }
  for (let index = 1; index < characters.length - 1; index += 1) {
    if (SPACE.test(characters[index]!) && kinds[index - 1] !== null && kinds[index - 1] === kinds[index + 1]) kinds[index] = kinds[index - 1]!;
  }
  const pieces: Piece[] = [];
  characters.forEach((character, index) => {
    const last = pieces[pieces.length - 1];
    if (last && last.letters === kinds[index]) last.text += character;
    else pieces.push({ text: character, letters: kinds[index]!, word: false });
  });
  return pieces;
}

// One line in visual order: the runs the bidirectional algorithm reverses
// are cut into words; a word with right-to-left letters goes back to its
// logical order (its own font engine reverses it), any other stays visual
// with its mirrored brackets.
function visualPieces(line: string): Piece[] {
  if (!RIGHT_TO_LEFT.test(line)) return piecesByLetters(line);
  bidi ??= bidiFactory();
  const embedding = bidi.getEmbeddingLevels(line, "ltr");
  const mirrored = bidi.getMirroredCharactersMap(line, embedding.levels);
  const pieces: Piece[] = [];
  let stretch: number[] = [];
  let stretchReversed = false;
  const flush = () => {
    if (!stretchReversed) pieces.push(...piecesByLetters(stretch.map((index) => line[index]).join("")));
    else
      for (const word of wordsOf(stretch, line)) {
        if (word.some((index) => RIGHT_TO_LEFT.test(line[index]!))) {
          pieces.push(...rightToLeftWord(word, line, mirrored));
        } else {
          pieces.push(...piecesByLetters(word.map((index) => mirrored.get(index) ?? line[index]).join("")));
        }
      }
    stretch = [];
  };
  for (const index of bidi.getReorderedIndices(line, embedding)) {
    const reversed = embedding.levels[index]! % 2 === 1;
    if (reversed !== stretchReversed) flush();
    stretchReversed = reversed;
    stretch.push(index);
  }
  flush();
  return pieces;
}

// A right-to-left word (its indices in visual order) as the pieces of its
// script, each in logical order, and the signs of no such script between
// them, which go to the primary fonts: the faces of Hebrew and Arabic lack
// most of them (a comma after a surname, a closing full stop). A mark or a
// joiner stays with what it follows.
function rightToLeftWord(word: readonly number[], line: string, mirrored: Map<number, string>): Piece[] {
  const groups: { indices: number[]; letters: Letters | null }[] = [];
  for (const index of [...word].reverse()) {
    const character = line[index]!;
    const last = groups[groups.length - 1];
    const letters = last && (MARK.test(character) || JOINER.test(character)) ? last.letters : lettersOf(character);
    if (last && last.letters === letters) last.indices.push(index);
    else groups.push({ indices: [index], letters });
  }
  return groups.reverse().flatMap(({ indices, letters }): Piece[] =>
    letters === null
      ? piecesByLetters([...indices].reverse().map((index) => mirrored.get(index) ?? line[index]).join(""))
      : [{ text: indices.map((index) => line[index]).join(""), letters, word: true }],
  );
}

// Indices cut at blanks, each blank a word of its own.
function wordsOf(indices: readonly number[], line: string): number[][] {
  const words: number[][] = [];
  let word: number[] = [];
  for (const index of indices) {
    if (SPACE.test(line[index]!)) {
      if (word.length > 0) words.push(word);
      words.push([index]);
      word = [];
    } else {
      word.push(index);
    }
  }
  if (word.length > 0) words.push(word);
  return words;
}

// Neighbouring pieces of one font are joined, but a right-to-left word
// stays alone so that the font engine lays it out by itself.
function joinPieces(pieces: readonly Piece[], context: string): TextRun[] {
  const runs: (TextRun & { word: boolean; letters: Letters | null })[] = [];
  for (const piece of pieces) {
    const last = runs[runs.length - 1];
    if (last && !last.word && !piece.word && last.letters === piece.letters) last.text += piece.text;
    else runs.push({ text: piece.text, script: null, word: piece.word, letters: piece.letters });
  }
  return runs.map(({ text, letters }) => ({ text, script: letters === "CJK" ? cjkScript(text, context) : letters }));
}

/**
 * The runs a text is drawn in, in visual order line by line (a line break
 * is a run of its own); none when the primary font draws the whole text as
 * it stands.
 */
export function textRuns(text: string): TextRun[] | null {
  if (!NEEDS_CARE.test(text)) return null;
  const runs: TextRun[] = [];
  text.split("\n").forEach((line, index) => {
    if (index > 0) runs.push({ text: "\n", script: null });
    runs.push(...joinPieces(visualPieces(line), text));
  });
  const merged = runs.filter((run) => run.text !== "");
  if (merged.every((run) => run.script === null) && merged.map((run) => run.text).join("") === text) return null;
  return merged;
}
