import { describe, expect, it } from "vitest";
import { attachmentSummary, canOpenWebLink, recordNoun, recordNounTitle, romanNumeral, usageLabel, withCount } from "../../../src/records/recordWords";

describe("record words", () => {
  it.each([[1994, "mcmxciv"], [4, "iv"], [2026, "mmxxvi"], [0, ""]])("%d in Roman numerals is %j", (n, text) => {
    expect(romanNumeral(n)).toBe(text);
  });

  it("names records, counts and attachments", () => {
    expect([recordNoun("citation"), recordNounTitle("media_item"), recordNoun("blob")]).toEqual(["source citation", "Media item", "record"]);
    expect([withCount("Tasks", 3), withCount("Tasks", ""), withCount("Tasks", 2, "plain")]).toEqual(["Tasks (3)", "Tasks", "Tasks 2"]);
    expect(attachmentSummary({ links: 1, openTasks: 2 })).toBe("1 web link, 2 open tasks");
    expect(attachmentSummary({ links: 0, openTasks: 0 })).toBe("");
  });

  it("labels usage rows by what they support", () => {
    const fact = { kind: "fact", id: 1, fact_name: "Birth", fact_date: "12 MAR 1870", fact_place: "Oakford" };
    const format = (text: string) => text.toLowerCase();
    expect(usageLabel(fact, format)).toBe("Birth: 12 mar 1870 in Oakford");
    expect(usageLabel({ ...fact, fact_date: null }, format)).toBe("Birth: Oakford");
    expect(usageLabel({ kind: "fact", id: 1 }, format)).toBe("Fact");
    expect(usageLabel({ kind: "citation", id: 1 }, format)).toBe("Media");
    expect(usageLabel({ kind: "person", id: 1 }, format)).toBe("Name");
  });

  it("opens only http and https addresses with a host", () => {
    expect(canOpenWebLink("https://example.org/x")).toBe(true);
    expect(canOpenWebLink("javascript:alert(1)")).toBe(false);
    expect(canOpenWebLink("file:///etc/passwd")).toBe(false);
    expect(canOpenWebLink("example.org")).toBe(false);
  });
});
