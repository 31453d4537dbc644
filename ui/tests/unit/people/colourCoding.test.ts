import { describe, expect, it } from "vitest";
import { codingColourName, paletteColour, paletteLabel } from "../../../src/persons/colourPalette";
import { codeOf, colourMarkText, matchingPreset, presetTexts, toggledColours } from "../../../src/people/colourCoding";

const reason = (before: string, name: string, after: string, persons: number) => ({ before, name, after, own: false, personId: 1, persons });

describe("colour coding", () => {
  it("names purple Violet only in the coding texts", () => {
    expect(codingColourName("purple")).toBe("Violet");
    expect(paletteLabel("purple")).toBe("Purple");
    expect(paletteColour("lightBlue")).toBe("#58b7e5");
    expect([paletteColour("teal"), paletteLabel("teal"), codingColourName("teal")]).toEqual(["transparent", "No color", "teal"]);
  });

  it("removes a chosen colour keeping the others in order, and adds up to eight", () => {
    expect(toggledColours(["red", "green", "blue"], "green")).toEqual(["red", "blue"]);
    expect(toggledColours(["red"], "pink")).toEqual(["red", "pink"]);
    const eight = ["red", "orange", "yellow", "green", "lightBlue", "blue", "purple", "pink"];
    expect(toggledColours(eight.slice(0, 7).concat("x"), "pink")).toHaveLength(8);
  });

  it("finds the preset equal to the stored colours", () => {
    expect(matchingPreset(["pink", "purple", "lightBlue", "orange"])).toBe(1);
    expect(matchingPreset(["pink", "purple", "orange", "lightBlue"])).toBe(-1);
    expect(presetTexts(1)).toEqual({ label: "Preset 2: Pink, Violet, Light Blue, Orange", title: "Pink, Violet, Light Blue, Orange" });
  });

  it("picks the person's code of a scheme", () => {
    const codes = [
      { personId: 2, scheme: "person", colors: ["red"], includeDescendants: false },
      { personId: 1, scheme: "ancestors", colors: ["blue"], includeDescendants: true },
    ];
    expect(codeOf(codes, 1, "ancestors")?.colors).toEqual(["blue"]);
    expect(codeOf(codes, 1, "person")).toBeUndefined();
  });

  it("writes one line per colour with every reason and its count", () => {
    const marks = [
      { color: "purple", reasons: [reason("Ancestor of ", "John Smith", "", 12), reason("", "Mary", "'s own colour", 1)] },
      { color: "red", reasons: [reason("Descendant of ", "Tom", "", 3)] },
    ];
    expect(colourMarkText(marks)).toBe(
      "Violet: Ancestor of John Smith (12 Persons); Mary's own colour (1 Person)\nRed: Descendant of Tom (3 Persons)",
    );
  });
});
