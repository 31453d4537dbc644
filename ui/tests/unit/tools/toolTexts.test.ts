// The words the Tools dialogs build from numbers and settings: counts,
// file sizes, historical event years, reference examples and questions,
// and the stored user information.
import { describe, expect, it } from "vitest";
import { checkYears, matchesSearch, yearsText } from "../../../src/tools/historicalEvents";
import { exampleText, switchOffQuestion, type ReferenceOptions } from "../../../src/tools/referenceNumbers";
import { countText, sizeText } from "../../../src/tools/toolTexts";
import { parseUserInformation } from "../../../src/prefs/userInformation";

describe("counts and sizes", () => {
  it.each([
    [1, "1 record"],
    [0, "0 records"],
    [1204, "1,204 records"],
  ])("%i reads %s", (count, text) => expect(countText(count, "record", "records")).toBe(text));

  it.each([
    [500, "1 KB"],
    [0, "1 KB"],
    [1536, "2 KB"],
    [1024 * 1024 - 1, "1024 KB"],
    [1024 * 1024, "1.0 MB"],
    [5 * 1024 * 1024 + 300 * 1024, "5.3 MB"],
  ])("%i bytes read %s", (bytes, text) => expect(sizeText(bytes)).toBe(text));
});

describe("historical event years", () => {
  it.each([
    ["1914", "1918", null, 1914, 1918],
    ["1914", "", null, 1914, null],
    [" 1914 ", "1914", null, 1914, 1914],
    ["1914", "1913", "The end year must be the same as or after the start year.", 1914, 1913],
    ["0", "", "Enter the start year as a number, like 1914.", null, null],
    ["19145", "", "Enter the start year as a number, like 1914.", null, null],
    ["c. 1914", "", "Enter the start year as a number, like 1914.", null, null],
    ["1914", "later", "Enter the end year as a number, or leave it empty.", 1914, null],
  ])("start %j and end %j", (start, end, problem, startYear, endYear) => {
    expect(checkYears(start, end)).toEqual({ problem, start: startYear, end: endYear });
  });

  it("reads and searches the years, the name and the place", () => {
    const war = { id: 1, name: "Great War", start_year: 1914, end_year: 1918, place: "Europe", description: "", hidden: false };
    expect([yearsText(war), yearsText({ start_year: 1666, end_year: null })]).toEqual(["1914–1918", "1666"]);
    expect(["war", "EUROPE", "1914–19", "1666"].map((search) => matchesSearch(war, search))).toEqual([true, true, true, false]);
  });
});

describe("reference numbers", () => {
  const on = { enabled: true, format: "prefix", affix: "P" } as const;
  const off = { enabled: false, format: "number", affix: "" } as const;

  it("shows an example of each scheme", () => {
    expect(exampleText("individual", on)).toBe("Example: P1, P2…");
    expect(exampleText("individual", { enabled: true, format: "suffix", affix: "-F" })).toBe("Example: 1-F, 2-F…");
    expect(exampleText("relationship", { ...on, format: "number" })).toBe("Example: 1, 2…");
    expect(exampleText("relationship", off)).toBe("No automatic relationship numbers");
  });

  it("asks only about the kinds being switched off", () => {
    const both: ReferenceOptions = { individual: on, relationship: on };
    const ask = (after: ReferenceOptions) => switchOffQuestion(both, after);
    expect(ask({ individual: off, relationship: on })).toBe(
      "Turning off automatic numbering removes the automatic Person IDs from every record. Manual IDs are kept. Continue?",
    );
    expect(ask({ individual: off, relationship: off })).toContain("automatic Person IDs and Relationship IDs from every record");
    expect(ask({ individual: { ...on, affix: "I" }, relationship: on })).toBeNull();
    expect(switchOffQuestion({ individual: off, relationship: on }, { individual: off, relationship: on })).toBeNull();
  });
});

describe("user information", () => {
  it.each([
    ['{"name":"Ada","address":"1 Lane\\nTown","phone":"555","email":"a@b.org"}', { name: "Ada", address: "1 Lane\nTown", phone: "555", email: "a@b.org" }],
    ['{"name":"Ada","phone":42}', { name: "Ada", address: "", phone: "", email: "" }],
    ["not json", { name: "", address: "", phone: "", email: "" }],
    ["[1,2]", { name: "", address: "", phone: "", email: "" }],
    [null, { name: "", address: "", phone: "", email: "" }],
  ])("%j reads as it should", (stored, info) => expect(parseUserInformation(stored)).toEqual(info));
});
