import { describe, expect, it } from "vitest";
import { textRuns } from "../../../src/pdf/textRuns";

// A run as "text|script", the primary font's runs with "-".
const shown = (text: string) => textRuns(text)?.map((run) => `${run.text}|${run.script ?? "-"}`) ?? null;

describe("the runs a text is printed in", () => {
  it.each(["Łukasz Żółkiewski", "Αλέξανδρος Παπαδόπουλος", "Пётр Иванов", "Ὀδυσσεύς", "José\u0301 – 1900", ""])(
    "%j needs no fallback and keeps its order",
    (text) => expect(textRuns(text)).toBeNull(),
  );

  it.each([
    // Each right-to-left word stays in logical order (the font engine shapes
    // and reverses it); the words go in visual order.
    ["محمد بن علي", ["علي|Arabic", " |-", "بن|Arabic", " |-", "محمد|Arabic"]],
    ["דוד בן גוריון", ["גוריון|Hebrew", " |-", "בן|Hebrew", " |-", "דוד|Hebrew"]],
    ["مُحَمَّد", ["مُحَمَّد|Arabic"]],
    // On the left-to-right base the screen uses; numbers after Arabic
    // letters join the right-to-left run.
    ["Born in القاهرة (1900)", ["Born in (1900) |-", "القاهرة|Arabic"]],
    ["דוד (David) כהן", ["דוד|Hebrew", " (David) |-", "כהן|Hebrew"]],
    ["Sara (سارة)", ["Sara (|-", "سارة|Arabic", ")|-"]],
    // A sign of no right-to-left script that ends a word (the comma of
    // "surname, given") is drawn by the primary font: the Hebrew face has
    // no comma, the Arabic face no semicolon; the script's own signs and a
    // joiner stay in the word.
    ["כהן, שרה", ["שרה|Hebrew", " ,|-", "כהן|Hebrew"]],
    ["العلي, محمد", ["محمد|Arabic", " ,|-", "العلي|Arabic"]],
    ["علي; محمد", ["محمد|Arabic", " ;|-", "علي|Arabic"]],
    ["محمد، علي", ["علي|Arabic", " |-", "محمد،|Arabic"]],
    ["ב\u200Dג", ["ב\u200Dג|Hebrew"]],
    // Han letters take the Japanese or Korean form from kana or Hangul
    // around them, else the Simplified Chinese one.
    ["王小明", ["王小明|CJK-SC"]],
    ["やまだ はなこ", ["やまだ はなこ|CJK-JP"]],
    ["山田 花子 (やまだ)", ["山田 花子|CJK-JP", " (|-", "やまだ|CJK-JP", ")|-"]],
    ["김민준", ["김민준|CJK-KR"]],
    ["金 김민준", ["金 김민준|CJK-KR"]],
    ["𠮷野、様", ["𠮷野、様|CJK-SC"]],
    // Signs of the primary fonts' scripts stay in them.
    ["Jean · 王小明 · محمد", ["Jean · |-", "王小明|CJK-SC", " · |-", "محمد|Arabic"]],
    // Every script with a face of its own; a sign several scripts share
    // stays with the letters before it.
    ["राम। অমল।", ["राम।|Devanagari", " |-", "অমল।|Bengali"]],
    ["Արամ, გიორგი", ["Արամ|Armenian", ", |-", "გიორგი|Georgian"]],
    ["สมชาย ใจดี", ["สมชาย ใจดี|Thai"]],
    // Each line is ordered by itself.
    ["א\nב ג", ["א|Hebrew", "\n|-", "ג|Hebrew", " |-", "ב|Hebrew"]],
  ])("%j is printed as %j", (text, runs) => expect(shown(text)).toEqual(runs));
});
