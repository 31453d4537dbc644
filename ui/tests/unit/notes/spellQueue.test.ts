import { describe, expect, it } from "vitest";
import { afterChange, correctionsMessage, droppingWord, initialReplacement, languageName, withoutIgnored, type Misspelling } from "../../../src/notes/spellQueue";

const text = "Teh farmer and teh miller";
const entry = (word: string, start: number, field = "notes", id = 1): Misspelling => ({ field, id, text, start, end: start + word.length, word, found_in: "Note" });
const queue = [entry("Teh", 0), entry("teh", 15), entry("Teh", 0, "facts", 2), entry("millr", 19, "notes", 3)];

describe("spell check queue", () => {
  it("drops ignored and learned words everywhere, and only those", () => {
    expect(withoutIgnored(queue, new Set(["Teh"])).map((e) => e.word)).toEqual(["teh", "millr"]);
    expect(droppingWord(queue, "teh")).toHaveLength(3);
  });

  it("rewrites the rest of the changed text and moves later words", () => {
    const rest = afterChange(queue, "The farmer and teh miller", "The");
    expect(rest[0]).toMatchObject({ text: "The farmer and teh miller", start: 15, end: 18 });
    const longer = afterChange(queue, "Then farmer and teh miller", "Then");
    expect(longer[0]).toMatchObject({ start: 16, end: 19 });
    // Another record's text stays as it was.
    expect(longer[1]).toEqual(queue[2]);
    expect(afterChange([], "", "")).toEqual([]);
  });

  it("writes the closing message and the dictionary names", () => {
    expect([correctionsMessage(1), correctionsMessage(1234)]).toEqual(["Corrected 1 spelling.", "Corrected 1,234 spellings."]);
    expect(initialReplacement("teh", [])).toBe("teh");
    expect(languageName("en_GB", new Intl.DisplayNames(["en"], { type: "language" }))).toBe("British English");
    expect(languageName("xx_YY", { of: () => undefined })).toBe("xx_YY");
  });
});
