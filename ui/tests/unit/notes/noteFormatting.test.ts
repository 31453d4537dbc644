import { describe, expect, it } from "vitest";
import { applyNoteFormat } from "../../../src/notes/noteFormatting";

const select = (text: string, selected: string) => {
  const start = text.indexOf(selected);
  return { text, start, end: start + selected.length };
};
const selectedText = (result: { text: string; start: number; end: number }) => result.text.slice(result.start, result.end);

describe("inline formats", () => {
  it("inserts four stars with the caret in the middle on an empty selection", () => {
    expect(applyNoteFormat({ text: "ab", start: 1, end: 1 }, "bold")).toEqual({ text: "a****b", start: 3, end: 3 });
    expect(applyNoteFormat({ text: "ab  ", start: 2, end: 4 }, "italic")).toEqual({ text: "ab  **", start: 5, end: 5 });
  });

  it("wraps each line's text separately, and removes the markers again", () => {
    const first = applyNoteFormat({ text: " one \ntwo", start: 0, end: 9 }, "bold");
    expect(first.text).toBe(" **one** \n**two**");
    expect(selectedText(first)).toBe("one** \n**two");
    const second = applyNoteFormat(first, "bold");
    expect(second.text).toBe(" one \ntwo");
    expect(selectedText(second)).toBe("one \ntwo");
  });

  it.each([
    ["removes italic markers around the part", "a *word* b", "word", "italic", "a word b", "word"],
    ["removes italic markers inside the part", "a *word* b", "*word*", "italic", "a word b", "word"],
    ["italic inside bold is not italic", "a **word** b", "word", "italic", "a ***word*** b", "word"],
    ["bold of bold-italic is bold", "***word***", "word", "bold", "*word*", "word"],
    ["underline needs exactly two", "___word___", "word", "underline", "_____word_____", "word"],
    ["only markers count as unformatted", "x ** y", "**", "bold", "x ****** y", "**"],
    ["a mixed selection is wrapped whole", "*a*\nb", "*a*\nb", "italic", "**a**\n*b*", "*a**\n*b"],
  ])("%s", (_title, text, selected, format, expectedText, expectedSelection) => {
    const result = applyNoteFormat(select(text, selected), format as "bold");
    expect(result.text).toBe(expectedText);
    expect(selectedText(result)).toBe(expectedSelection);
  });

  it("orders and clamps a selection", () => {
    expect(applyNoteFormat({ text: "word", start: 99, end: -3 }, "underline").text).toBe("__word__");
  });
});

describe("list formats", () => {
  it("numbers non-empty lines only, and toggles off", () => {
    const numbered = applyNoteFormat({ text: "a\nb\n\nc", start: 0, end: 6 }, "numbers");
    expect(numbered).toEqual({ text: "1. a\n2. b\n\n3. c", start: 0, end: 15 });
    expect(applyNoteFormat(numbered, "numbers").text).toBe("a\nb\n\nc");
  });

  it("swaps numbers for bullets over the touched lines only", () => {
    const text = "intro\n1. a\n2. b\nend";
    // From the middle of "1. a" to just after the line break of "2. b".
    const result = applyNoteFormat({ text, start: 8, end: 16 }, "bullets");
    expect(result.text).toBe("intro\n- a\n- b\nend");
    expect(selectedText(result)).toBe("- a\n- b");
  });
});
