import { describe, expect, it } from "vitest";
import { prepareReportDataset, type DatasetOptions } from "../../../src/reports/reportDataset";
import { fact, snapshotOf } from "./snapshotFixture";

// Grandfather 1, his son 2 with wife 3, their children 4 and 5; 6 is private; 5 may be living.
const tree = () =>
  snapshotOf(
    [
      { id: 1, given: "Old", surname: "Hale", facts: [fact("BIRT", "1800"), fact("DEAT", "1870")] },
      { id: 2, given: "John", surname: "Hale", prefix: "Rev.", facts: [fact("BIRT", "1830", { preferred: true }), fact("BIRT", "1831"), fact("DEAT", "1890"), fact("REFN", null, { description: " R2 " })] },
      { id: 3, given: "Mary", surname: "Ross", sex: "Female", facts: [fact("BIRT", "1835"), fact("DEAT", "1900")] },
      { id: 4, given: "Ann", surname: "Hale", sex: "Female", facts: [fact("BIRT", "1860"), fact("DEAT", "1940")] },
      { id: 5, given: "Tom", surname: "Hale", facts: [fact("BIRT", "1950")] },
      { id: 6, given: "Secret", surname: "Ward", private: true, facts: [fact("BIRT", "1900")] },
    ],
    [
      { id: 10, partners: [1, null], children: [2] },
      { id: 11, partners: [2, 3], children: [4, 5] },
      { id: 12, partners: [4, 6], private: true },
    ],
  );

const prepare = (options: Partial<DatasetOptions>, root: number | null = null) =>
  prepareReportDataset(tree(), root, { includePrivate: false, privatizeLiving: false, ...options }, 2026);

describe("the report dataset", () => {
  it("names persons, reads their preferred dates and reference and links families through visible couples", () => {
    const data = prepare({});
    const john = data.people.get(2)!;
    expect(john).toMatchObject({ name: "Rev. John Hale", listName: "Hale, Rev. John", birth: "1830", death: "1890", ref: "R2", autoRef: false });
    expect(john.parents).toEqual([{ id: 1, nature: "birth", rel: 10 }]);
    expect(john.children).toEqual([4, 5]);
    expect(data.people.get(4)!.spouses).toEqual([]);
    expect(data.couples.map((couple) => couple.id)).toEqual([10, 11]);
    expect(data.ordered.map((person) => person.id)).toEqual([4, 1, 2, 5, 3]);
  });

  it("orders persons by surname, those without one after, and the unnamed last", () => {
    const data = prepareReportDataset(
      snapshotOf([
        { id: 1, given: "", surname: "" },
        { id: 2, given: "Zoe", surname: "" },
        { id: 3, given: "Ann", surname: "Young" },
        { id: 4, given: "Bob", surname: "Adams" },
        { id: 5, given: "", surname: "" },
        { id: 6, given: "", surname: "Adams" },
      ]),
      null,
      { includePrivate: false, privatizeLiving: false },
      2026,
    );
    expect(data.ordered.map((person) => [person.id, person.listName])).toEqual([
      [6, "Adams"],
      [4, "Adams, Bob"],
      [3, "Young, Ann"],
      [2, "Zoe"],
      [1, "(unnamed)"],
      [5, "(unnamed)"],
    ]);
  });

  it("masks living and private persons everywhere", () => {
    const data = prepare({ includePrivate: false, privatizeLiving: true });
    expect(data.people.get(5)).toMatchObject({ name: "Living", listName: "Living", birth: null, facts: [], ref: "", masked: true, hidden: false });
    expect(data.people.get(6)).toMatchObject({ name: "Private", masked: true, hidden: true });
    expect(data.included(6)).toBe(false);
    expect(prepare({ includePrivate: true }).people.get(4)!.spouses).toEqual([6]);
  });

  it.each([
    ["all", null, [1, 2, 3, 4, 5], false],
    ["immediate", 4, [2, 3, 4, 5], true],
    ["ancestors", 4, [1, 2, 3, 4], true],
    ["descendants", 2, [2, 4, 5], true],
    ["descendants", null, [1, 2, 3, 4, 5], false],
  ] as const)("keeps the %s scope of %s", (scope, root, ids, scoped) => {
    const data = prepare({ scope }, root);
    expect([1, 2, 3, 4, 5, 6].filter(data.included)).toEqual(ids);
    expect(data.scoped).toBe(scoped);
  });

  it("filters by a part of the list name", () => {
    const data = prepare({ nameFilter: "  HALE, rev " });
    expect(data.ordered.map((person) => person.id)).toEqual([2]);
    expect(data.scoped).toBe(true);
  });
});
