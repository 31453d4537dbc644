import { describe, expect, it } from "vitest";
import {
  classicStep,
  crcText,
  droppedFiles,
  fileSizeCaption,
  modernStep,
  PATHLESS_DROP,
  recordCountsSentence,
  UNIMPORTABLE_DROP,
  withoutExtension,
} from "../../../src/migration/migrationTexts";
import { differenceBounds, relationshipSentence, soundexCodeText, spanText } from "../../../src/migration/calculatorTexts";

const person = (id: number, display_name: string) => ({ id, display_name, sex: "Unknown" });

describe("the words of a migration preview", () => {
  it.each([
    [0, "0 bytes"],
    [1, "1 byte"],
    [1023, "1023 bytes"],
    [1024, "1 KB"],
    [499_666, "488 KB"],
    [1024 * 1023.6, "1,024 KB"],
    [1024 * 1024, "1.0 MB"],
    [5_400_000, "5.1 MB"],
  ])("writes %d bytes as %s", (bytes, caption) => {
    expect(fileSizeCaption(bytes)).toBe(caption);
  });

  it("counts records with singular nouns for one and locale separators", () => {
    expect(recordCountsSentence({ individuals: 3010, families: 1, sources: 2, media: 0, notes: 1 })).toBe(
      "3,010 people, 1 family, 2 sources, 0 media items and 1 note",
    );
    expect(recordCountsSentence({ individuals: 1, families: 2, sources: 1, media: 1, notes: 5 })).toBe(
      "1 person, 2 families, 1 source, 1 media item and 5 notes",
    );
  });

  it.each([
    [{ typed: false, previewed: false, imported: false }, 0, 0],
    [{ typed: true, previewed: false, imported: false }, 1, 0],
    [{ typed: true, previewed: true, imported: false }, 2, 1],
    [{ typed: false, previewed: true, imported: true }, 3, 3],
  ])("places %o at modern step %d and classic step %d", (progress, modern, classic) => {
    expect(modernStep(progress)).toBe(modern);
    expect(classicStep(progress)).toBe(classic);
  });

  it("takes the first importable dropped path and explains the others", () => {
    expect(droppedFiles(["/a/notes.txt", "/a/Tree.FTM", "/a/b.ged"])).toEqual({ path: "/a/Tree.FTM" });
    expect(droppedFiles(["/a/notes.txt"])).toEqual({ message: UNIMPORTABLE_DROP });
    expect(droppedFiles([])).toEqual({ message: PATHLESS_DROP });
  });

  it("drops only the last extension and writes the CRC as lower-case hexadecimal", () => {
    expect(withoutExtension("royal.92.ged")).toBe("royal.92");
    expect(withoutExtension(".profile")).toBe(".profile");
    expect(crcText(851869078)).toBe("32c67d96");
    expect(crcText(-1)).toBe("ffffffff");
  });
});

describe("the words of the calculators", () => {
  it("writes spans and the bounds of an inexact difference", () => {
    expect(spanText({ years: 1, months: 0, days: 2 })).toBe("1 year, 0 months, 2 days");
    const min = { years: 29, months: 11, days: 4 };
    const max = { years: 30, months: 1, days: 1 };
    expect(differenceBounds({ exact: false, min, max })).toBe("Between 29 years, 11 months, 4 days and 30 years, 1 month, 1 day.");
    expect(differenceBounds({ exact: false, min, max: null })).toBe("At least 29 years, 11 months, 4 days.");
    expect(differenceBounds({ exact: false, min: null, max })).toBe("At most 30 years, 1 month, 1 day.");
    expect(differenceBounds({ exact: true, min, max })).toBeNull();
  });

  it("says how the second person is related to the first", () => {
    const ada = person(1, "Ada Lovelace");
    const byron = person(3, " ");
    const rel = (kind: string, term: string, nature: string | null = null) => ({ kind, term, nature, common_ancestors: [], path: [] });
    expect(relationshipSentence({ first: ada, second: byron, relationships: [] })).toBe("(unnamed) is not related to Ada Lovelace.");
    expect(relationshipSentence({ first: ada, second: ada, relationships: [rel("self", "same person")] })).toBe(
      "Both selections are Ada Lovelace.",
    );
    expect(relationshipSentence({ first: ada, second: byron, relationships: [rel("blood", "son", "adopted")] })).toBe(
      "(unnamed) is Ada Lovelace's son (adopted link).",
    );
  });

  it.each([
    ["", false, undefined, "—"],
    ["King", true, "K520", "…"],
    ["King", false, "K520", "K520"],
    ["1234", false, "", "(no letters)"],
  ])("shows the Soundex code of %j", (name, waiting, code, shown) => {
    expect(soundexCodeText(name, waiting, code)).toBe(shown);
  });
});
