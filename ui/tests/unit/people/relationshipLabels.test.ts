import { describe, expect, it } from "vitest";
import {
  canAddParent,
  childRelationshipLabel,
  coupleStatusLabel,
  coupleSummary,
  coupleTypeLabel,
  normalizeCoupleStatus,
  normalizeCoupleType,
  pickFatherMother,
  preferredParentSet,
} from "../../../src/persons/relationshipLabels";

const entry = (name: string, sex: string, slot?: string) => ({ name, person: { sex }, slot: slot ?? null });
const names = (pair: readonly ({ name: string } | undefined)[]) => pair.map((p) => p?.name ?? null);

describe("pickFatherMother", () => {
  it.each([
    ["a lone parent of unknown sex is the father", [entry("u", "Unknown")], ["u", null]],
    ["sex wins over order", [entry("m", "Female"), entry("f", "Male")], ["f", "m"]],
    ["the remaining ones fill the missing roles in order", [entry("m", "Female"), entry("x", "Unknown"), entry("y", "Unknown")], ["x", "m"]],
    ["two unknowns without slots", [entry("x", "Unknown"), entry("y", "Unknown")], ["x", "y"]],
    ["two women with slots keep their order", [entry("a", "Female", "mother"), entry("b", "Female", "father")], ["a", "b"]],
    ["slots sort a man before an unknown", [entry("x", "Unknown", "father"), entry("f", "Male", "mother")], ["f", "x"]],
    ["a lone unknown in the mother slot is the mother", [entry("x", "Unknown", "mother")], [null, "x"]],
    ["a lone man in the mother slot is the father", [entry("f", "Male", "mother")], ["f", null]],
    ["nobody", [], [null, null]],
  ])("%s", (_title, entries, expected) => {
    expect(names(pickFatherMother(entries))).toEqual(expected);
  });
});

describe("relationship vocabularies", () => {
  it("labels known values and falls back for others", () => {
    expect(coupleTypeLabel("friend")).toBe("Friend");
    expect(coupleTypeLabel("wed")).toBe("Spouse");
    expect(coupleStatusLabel("annulled")).toBe("Annulled");
    expect(coupleStatusLabel(null)).toBe("Ongoing");
    expect(childRelationshipLabel("")).toBe("Biological");
    expect(childRelationshipLabel("ADOPTED")).toBe("Adopted");
    expect(childRelationshipLabel("natural")).toBe("Unknown");
    expect(coupleSummary("divorced")).toBe("Spouse - Divorced");
  });

  it("normalises stored types and statuses leniently", () => {
    expect(normalizeCoupleType(" Partner ", null)).toBe("partner");
    expect(normalizeCoupleType("cohabiting", "PARTNERED")).toBe("partner");
    expect(normalizeCoupleType("cohabiting", "ongoing")).toBe("spouse");
    expect(normalizeCoupleStatus(" Separated")).toBe("separated");
    expect(normalizeCoupleStatus("widowed")).toBe("ongoing");
  });

  it("allows a parent of a role only while the role is free and fewer than two are known", () => {
    const male = { person: { id: 1, display_name: "F", sex: "Male" } };
    const other = { person: { id: 2, display_name: "U", sex: "Unknown" } };
    expect(canAddParent([male], "father")).toBe(false);
    expect(canAddParent([male], "mother")).toBe(true);
    expect(canAddParent([other, other], "mother")).toBe(false);
  });

  it("keeps the preferred parent set, else the first", () => {
    const rows = [
      { relationship_id: 1, name: "a" },
      { relationship_id: 2, name: "b", preferred: true },
      { relationship_id: 2, name: "c" },
    ];
    expect(preferredParentSet(rows).map((row) => row.name)).toEqual(["b", "c"]);
    expect(preferredParentSet(rows.map(({ preferred: _p, ...row }) => row)).map((row) => row.name)).toEqual(["a"]);
  });
});
