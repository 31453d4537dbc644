import { describe, expect, it } from "vitest";
import { deathSuffix, initialsOf, truncateText, twoLineName, vitalSummary } from "../../../src/persons/personDisplay";

describe("person display texts", () => {
  it.each([
    ["John", "Smith", "JS"],
    ["Mary Ann (Polly)", "O'Neil", "MO"],
    ["“Bess”", null, "B"],
    ["  ", null, "?"],
    [null, null, "?"],
    ["[John]", "de la Rue", "JR"],
    // The parts, not the display name's words: no title or suffix counts.
    ["George III", "Hanover", "GH"],
    ["Gerald Rudolph", "Ford", "GF"],
    ["Beatrice Mary Victoria", null, "BV"],
    [null, "Smith", "S"],
  ])("initials of %j %j are %s", (given, surname, initials) => {
    expect(initialsOf({ given, surname })).toBe(initials);
  });

  it("writes the death suffix by what is known", () => {
    expect(deathSuffix(1870, 1932)).toBe(" – 1932");
    expect(deathSuffix(null, 1932)).toBe("d. 1932");
    expect(deathSuffix(1870, null)).toBe("");
  });

  it("cuts names to fit and splits them over two lines at word ends", () => {
    expect(truncateText("Elizabeth", 6)).toBe("Eliza…");
    expect(truncateText("Anne", 4)).toBe("Anne");
    expect(twoLineName("John Smith", 17)).toEqual(["John Smith"]);
    expect(twoLineName("Johann Sebastian Bach", 17)).toEqual(["Johann Sebastian", "Bach"]);
    expect(twoLineName("Maximiliankowalski Braun", 10)).toEqual(["Maximilia…", "Braun"]);
  });

  it("summarises birth and death from the preferred fact of the first tag present", () => {
    const facts = [
      { tag: "BIRT", date: "1 JAN 1800", place: "Elsewhere", preferred: false },
      { tag: "BIRT", date: "12 MAR 1870", place: "Oakford, Kent, England" },
      { tag: "BURI", place: "Oakford" },
    ];
    expect(vitalSummary(facts, (text) => text.toLowerCase())).toBe("b. 12 mar 1870, Oakford · bur. Oakford");
    expect(vitalSummary([{ tag: "CHR", date: "1870" }, { tag: "DEAT" }], String)).toBe("bap. 1870");
  });
});
