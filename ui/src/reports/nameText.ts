// Text prepared for finding persons' names in it: folded so that case,
// apostrophe and dash styles and compatibility forms do not matter, cut into
// words that remember where they stand in the original text, each word also
// in a loose form without the accents of Latin letters.

export interface MatchWord {
  strict: string;
  loose: string;
  /** Where the word stands in the given text. */
  start: number;
  end: number;
  /** Where the word stands in the normalised stream. */
  streamStart: number;
  streamEnd: number;
}

export interface MatchText {
  words: MatchWord[];
  /** The normalised text. */
  stream: string;
  /** For each character of the stream, its start and end in the given text. */
  origin: [number, number][];
}

const APOSTROPHES = /[\u2018\u2019\u201a\u201b\u02bc\u02b9\u02bb\u02bd\u00b4\u2032\uff07`]/gu;
const DASHES = /[\p{Pd}\u2212]/gu;
const INVISIBLE = /\p{Cf}/gu;
const JOINS_PREVIOUS = /^[\p{M}\u1160-\u11a7\ud7b0-\ud7c6]$/u;
const WORD_CHARACTER = /[\p{L}\p{N}\p{M}]/u;

function foldCharacter(character: string): string {
  if (/^[A-Za-z]$/.test(character)) return character.toLowerCase();
  if (character === "`") return "'";
  const folded = character
    .replace(APOSTROPHES, "'")
    .normalize("NFKC")
    .replace(/[\u0130\u0131]/g, "i")
    .toLowerCase()
    .replace(/ß/g, "ss")
    .replace(/ς/g, "σ")
    .replace(/i\u0307/g, "i");
  return folded.replace(DASHES, "-").replace(INVISIBLE, "");
}

// The characters of a text as they are read: a code point with the marks
// and vowel jamo that follow it.
function clusters(text: string): { text: string; start: number; end: number }[] {
  const result: { text: string; start: number; end: number }[] = [];
  let offset = 0;
  for (const point of text) {
    const last = result[result.length - 1];
    if (last && JOINS_PREVIOUS.test(point)) {
      last.text += point;
      last.end += point.length;
    } else {
      result.push({ text: point, start: offset, end: offset + point.length });
    }
    offset += point.length;
  }
  return result;
}

const LOOSE_LETTERS: Readonly<Record<string, string>> = { ł: "l", ø: "o", đ: "d", ħ: "h", ŧ: "t", ƚ: "l", ɨ: "i", ʉ: "u" };

/** A word without the accents of its Latin letters. */
function looseForm(word: string): string {
  let loose = "";
  for (const cluster of clusters(word)) {
    const base = [...cluster.text][0]!;
    if (/\p{Script=Latin}/u.test(base)) {
      const bare = cluster.text.normalize("NFD").replace(/\p{M}/gu, "");
      loose += [...bare].map((letter) => LOOSE_LETTERS[letter] ?? letter).join("");
    } else {
      loose += cluster.text;
    }
  }
  return loose;
}

export function matchWords(text: string): MatchText {
  let stream = "";
  const origin: [number, number][] = [];
  for (const cluster of clusters(text)) {
    const folded = foldCharacter(cluster.text);
    for (let index = 0; index < folded.length; index += 1) origin.push([cluster.start, cluster.end]);
    stream += folded;
  }
  const words: MatchWord[] = [];
  let index = 0;
  // Letters outside the basic plane are tested as whole code points.
  const pointAt = (at: number) => String.fromCodePoint(stream.codePointAt(at)!);
  while (index < stream.length) {
    if (!WORD_CHARACTER.test(pointAt(index))) {
      index += pointAt(index).length;
      continue;
    }
    let end = index;
    while (end < stream.length && WORD_CHARACTER.test(pointAt(end))) end += pointAt(end).length;
    const strict = stream.slice(index, end);
    words.push({
      strict,
      loose: looseForm(strict),
      start: origin[index]![0],
      end: origin[end - 1]![1],
      streamStart: index,
      streamEnd: end,
    });
    index = end;
  }
  return { words, stream, origin };
}

/** The loose words of a text, as names are compared. */
export function looseWords(text: string): string[] {
  return matchWords(text).words.map((word) => word.loose);
}

/** The strict words of a text joined by blanks. */
export function strictKey(text: string): string {
  return matchWords(text)
    .words.map((word) => word.strict)
    .join(" ");
}
