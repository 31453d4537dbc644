import { describe, expect, it } from "vitest";
import { buildChartGraph } from "../../../src/charts/engine/chartGraph";
import { chartYears } from "../../../src/charts/engine/chartYears";
import { snapshotOf, TOM_HALE } from "./chartSnapshot";

const YEAR = 2026;
const open = { includePrivate: false, privatizeLiving: false };

// Tom and Ann have Kim and Lou; Ann's earlier couple with Rob has Max; Kim
// (living) and her private child Pia are where the privacy rules bite.
const family = snapshotOf(
  [
    { id: 1, name: "Tom Hale", sex: "Male", birth: "1900", birthPlace: " Oakford, Kent, England ", death: "1970" },
    { id: 2, name: "Ann Hale", sex: "Female", birth: "1902", death: "1980" },
    { id: 3, name: "Kim Hale", sex: "Female", birth: "1960" },
    { id: 4, name: "Lou Hale", sex: "Male", birth: "1931", death: "2001" },
    { id: 5, name: "Rob Dunn", sex: "Male" },
    { id: 6, name: "Max Dunn", sex: "Male" },
    { id: 7, name: "Pia Hale", private: true },
  ],
  [
    { id: 10, partners: [1, 2], children: [3, 4], marriage: "1925", marriagePlace: "Oakford" },
    { id: 11, partners: [5, 2], children: [6] },
    { id: 12, partners: [3, null], children: [7] },
  ],
);

describe("chart years", () => {
  it.each([
    ["1901", "", "1901 -"],
    ["", "ABT 1950", "- 1950"],
    ["12 MAR 1870", "1930", "1870 - 1930"],
    ["BET 1850 AND 1855", "", "Bet. 1850-1855 -"],
    ["EST BET 1850 AND 1855", "", "Bet. 1850-1855 -"],
    ["FROM 1850 TO 1860", "1900", "1850-1860 - 1900"],
    ["BET MAY AND 1855", "", "1855 -"],
    ["000", "", ""],
    ["", "", ""],
  ])("%j and %j give %j", (birth, death, years) => {
    expect(chartYears(birth, death)).toBe(years);
  });
});

describe("buildChartGraph", () => {
  it("names persons and masks the living and the private", () => {
    const graph = buildChartGraph(family, { includePrivate: false, privatizeLiving: true }, YEAR);
    expect(graph.person(1)).toEqual(TOM_HALE);
    expect(graph.person(3)).toMatchObject({ name: "Living", years: "", birth: { date: "" }, masked: true });
    expect(graph.person(7)).toMatchObject({ name: "Private", masked: true });
    expect(buildChartGraph(family, { includePrivate: true, privatizeLiving: false }, YEAR).person(7)).toMatchObject({ name: "Pia Hale", masked: false });
    expect(buildChartGraph(snapshotOf([{ id: 1 }]), open, YEAR).person(1)?.name).toBe("(unnamed)");
  });

  it.each([
    [", Florence, , Florence", "Florence, Florence"],
    [" Oakford ,Kent,, England", "Oakford, Kent, England"],
    [",,", ""],
  ])("prints the place %j of a birth and a marriage as %j, its empty parts left out", (stored, printed) => {
    const graph = buildChartGraph(snapshotOf([{ id: 1, name: "Tom Hale", birth: "1900", birthPlace: stored }, { id: 2 }], [{ id: 10, partners: [1, 2], marriage: "1925", marriagePlace: stored }]), open, YEAR);
    expect(graph.person(1)?.birth.place).toBe(printed);
    expect(graph.marriage(10).place).toBe(printed);
  });

  it("answers the family queries", () => {
    const graph = buildChartGraph(family, open, YEAR);
    expect(graph.parents(3)).toEqual([1, 2]);
    expect(graph.parents(1)).toEqual([null, null]);
    expect(graph.spouses(2)).toEqual([
      { personId: 1, coupleId: 10 },
      { personId: 5, coupleId: 11 },
    ]);
    expect(graph.children(2)).toEqual([3, 4, 6]);
    expect(graph.childrenOf(10)).toEqual([3, 4]);
    expect(graph.siblings(4)).toEqual([3]);
    expect(graph.soloChildren(3)).toEqual([7]);
    expect(graph.marriage(10)).toEqual({ date: "1925", place: "Oakford" });
    expect(graph.marriage(99)).toEqual({ date: "", place: "" });
  });

  it("leaves out private couples and links unless private items are included", () => {
    const snapshot = snapshotOf(
      [{ id: 1, name: "A B", sex: "Male" }, { id: 2, name: "C B", sex: "Female" }, { id: 3, name: "D B" }, { id: 4, name: "E B" }],
      [
        { id: 10, partners: [1, 2], children: [3, 4], privateChildren: [4] },
        { id: 11, partners: [1, null], private: true },
      ],
    );
    const graph = buildChartGraph(snapshot, open, YEAR);
    expect(graph.children(1)).toEqual([3]);
    expect(graph.parents(4)).toEqual([null, null]);
    expect(graph.spouses(1)).toEqual([{ personId: 2, coupleId: 10 }]);
    expect(buildChartGraph(snapshot, { includePrivate: true, privatizeLiving: false }, YEAR).children(1)).toEqual([3, 4]);
  });

  it("hides the marriage of a couple with a masked partner", () => {
    const graph = buildChartGraph(snapshotOf([{ id: 1, name: "A B" }, { id: 2, name: "C D", birth: "1990" }], [{ id: 10, partners: [1, 2], marriage: "2015" }]), { includePrivate: false, privatizeLiving: true }, YEAR);
    expect(graph.marriage(10)).toEqual({ date: "", place: "" });
  });

  it("puts parents into the father and mother slots by side, then by sex", () => {
    const snapshot = snapshotOf(
      [{ id: 1, name: "Ma One", sex: "Female" }, { id: 2, name: "Ma Two", sex: "Female" }, { id: 3, name: "Pa", sex: "Male" }, { id: 4, name: "Kid" }],
      [
        { id: 10, partners: [1, 2], children: [4] },
        { id: 11, partners: [3, null], children: [4] },
      ],
      [{ child_id: 4, relationship_id: 11 }, { child_id: 4, relationship_id: 10 }],
    );
    const graph = buildChartGraph(snapshot, open, YEAR);
    expect(graph.parentSets(4)).toEqual([
      { coupleId: 10, father: 2, mother: 1, preferred: false },
      { coupleId: 11, father: 3, mother: null, preferred: true },
    ]);
    expect(graph.parents(4)).toEqual([3, null]);
    const sided = structuredClone(snapshot);
    sided.people[3]!.parents[2]!.side = "mother";
    expect(buildChartGraph(sided, open, YEAR).parents(4)).toEqual([null, 3]);
  });
});
