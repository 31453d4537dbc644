import { describe, expect, it } from "vitest";
import { nameEntryText, namesWithEntry, personLabel, splitNameEntry } from "../../../src/editors/nameEntry";

const current = { given: "John Henry", surname: "van der Berg" };

describe("name entry", () => {
  it.each([
    ["GEDCOM slashes give exactly the two parts", "Mary Ann /Smith Jones/ ", { given: "Mary Ann", surname: "Smith Jones" }],
    ["an empty surname between slashes", "Mary //", { given: "Mary", surname: null }],
    ["text after the closing slash is the suffix, never part of a name", "Mary /Smith/ Jr", { given: "Mary", surname: "Smith", suffix: "Jr" }],
    ["a slash left open runs the surname to the end", "Mary /Smith", { given: "Mary", surname: "Smith" }],
    ["a new surname keeps its particles", "Marie Thérèse de la Tour", { given: "Marie Thérèse", surname: "de la Tour" }],
    ["just the current surname clears the given name", " van  der Berg ", { given: null, surname: "van der Berg" }],
    ["a new given name before the current surname", "Jan van der Berg", { given: "Jan", surname: "van der Berg" }],
    ["the current given name before a new surname", "John Henry de Vries", { given: "John Henry", surname: "de Vries" }],
    ["one word is a given name", "Pieter", { given: "Pieter", surname: null }],
    ["otherwise the last word is the surname", "Anna Maria Schmidt", { given: "Anna Maria", surname: "Schmidt" }],
  ])("%s", (_title, typed, split) => {
    expect(splitNameEntry(typed, current)).toEqual(split);
  });

  it("shows and labels the preferred name", () => {
    const names = [{ given: "A", surname: "B" }, { given: "John", surname: "Smith", preferred: true }];
    expect(nameEntryText(names)).toBe("John Smith");
    expect(personLabel({ id: 7, names: [] })).toBe("Person #7");
  });

  it("updates the preferred name, or the first which then becomes preferred, or adds a primary name", () => {
    const split = { given: "Jan", surname: "Berg" };
    expect(namesWithEntry([{ id: 1, given: "x", preferred: false }, { id: 2, given: "y", preferred: true }], split)).toEqual([
      { id: 1, given: "x", preferred: false },
      { id: 2, given: "Jan", surname: "Berg", preferred: true },
    ]);
    expect(namesWithEntry([{ id: 1, given: "x" }, { id: 2, given: "y" }], split)[0]).toEqual({ id: 1, given: "Jan", surname: "Berg", preferred: true });
    expect(namesWithEntry([], split)).toEqual([
      { kind: "primary", given: "Jan", surname: "Berg", prefix: null, suffix: null, nickname: null, preferred: true },
    ]);
    // A typed suffix replaces the stored one; without one the stored suffix stays.
    expect(namesWithEntry([{ id: 1, given: "x", suffix: "Sr", preferred: true }], { ...split, suffix: "Jr" })[0]).toMatchObject({ suffix: "Jr" });
    expect(namesWithEntry([{ id: 1, given: "x", suffix: "Sr", preferred: true }], split)[0]).toMatchObject({ suffix: "Sr" });
  });
});
