import { describe, expect, it } from "vitest";
import { buildReport } from "../../../src/reports/reportBuild";
import { reportKind } from "../../../src/reports/reportCatalogue";
import type { TableBlock } from "../../../src/reports/reportDocument";
import { cellText } from "../../../src/reports/richText";
import { snapshotOf, type CoupleFixture } from "./snapshotFixture";

// Persons are named by their number; odd numbers are men, even numbers women. The primary person is 1.
function relationships(couples: CoupleFixture[], options: object = {}): Map<string, string> {
  const ids = [...new Set(couples.flatMap((couple) => [...couple.partners, ...(couple.children ?? [])]))].filter((id): id is number => id !== null);
  const people = ids.map((id) => ({ id, given: `P${id}`, surname: "Test", sex: id % 2 === 1 ? "Male" : "Female" }));
  const document = buildReport({ kind: reportKind("kinship")!, data: snapshotOf(people, couples), rootId: 1, options, thisYear: 2026 });
  return new Map((document.blocks[0] as TableBlock).rows.map((row) => [cellText(row.cells[0]!, " "), cellText(row.cells.at(-1)!, "\n")]));
}

describe("kinship through crossing lines", () => {
  it.each([
    {
      name: "a half brother shares one parent only",
      couples: [
        { id: 100, partners: [3, 2], children: [1] },
        { id: 101, partners: [3, 4], children: [5] },
      ],
      person: 5,
      term: "Half brother",
    },
    {
      name: "a full sister shares both parents, whichever couple records each",
      couples: [
        { id: 100, partners: [3, 2], children: [1] },
        { id: 101, partners: [3, 2], children: [6] },
      ],
      person: 6,
      term: "Sister",
    },
    {
      name: "a double first cousin takes the side of the line met first from the cousin",
      // 1's father 3 is a brother of 7, 1's mother 2 a sister of 8; 7 and 8 are the parents of 9.
      couples: [
        { id: 100, partners: [3, 2], children: [1] },
        { id: 101, partners: [11, 10], children: [3, 7] },
        { id: 102, partners: [13, 12], children: [2, 8] },
        { id: 103, partners: [7, 8], children: [9] },
      ],
      person: 9,
      term: "Paternal 1st cousin",
    },
    {
      name: "the same double cousin recorded mother first is a maternal cousin",
      couples: [
        { id: 100, partners: [3, 2], children: [1] },
        { id: 101, partners: [11, 10], children: [3, 7] },
        { id: 102, partners: [13, 12], children: [2, 8] },
        { id: 103, partners: [8, 7], children: [9] },
      ],
      person: 9,
      term: "Maternal 1st cousin",
    },
    {
      name: "a cousin through a half sibling of a parent is a half 1st cousin",
      couples: [
        { id: 100, partners: [3, 2], children: [1] },
        { id: 101, partners: [11, 10], children: [3] },
        { id: 102, partners: [11, 12], children: [7] },
        { id: 103, partners: [7, null], children: [9] },
      ],
      person: 9,
      term: "Half 1st cousin",
    },
    {
      name: "in a pedigree collapse the nearer line gives the distance, and both lines give no side",
      // 1's parents 3 and 2 are first cousins: their fathers 5 and 7 are sons of 11 and 10, as is 9.
      couples: [
        { id: 100, partners: [3, 2], children: [1] },
        { id: 101, partners: [5, 4], children: [3] },
        { id: 102, partners: [7, 6], children: [2] },
        { id: 103, partners: [11, 10], children: [5, 7, 9] },
      ],
      person: 9,
      term: "Great-uncle",
    },
    {
      name: "a relative through two lines at different depths has a term for each with every relationship asked for",
      // 9 is 1's first cousin through 3's sister 4 and, further up, a second cousin through 2's grandparents 15 and 14.
      couples: [
        { id: 100, partners: [3, 2], children: [1] },
        { id: 101, partners: [11, 10], children: [3, 4] },
        { id: 102, partners: [13, 12], children: [2] },
        { id: 103, partners: [15, 14], children: [13, 17] },
        { id: 104, partners: [17, null], children: [19] },
        { id: 105, partners: [19, 4], children: [9] },
      ],
      person: 9,
      options: { allRelationships: true },
      term: "Paternal 1st cousin\n2nd cousin",
    },
    {
      name: "a stepbrother who is also a cousin is named by blood",
      // 1's father 3 married 4, the widow of 3's brother 5; their son 7 is 1's first cousin.
      couples: [
        { id: 100, partners: [3, 2], children: [1] },
        { id: 101, partners: [11, 10], children: [3, 5] },
        { id: 102, partners: [5, 4], children: [7] },
        { id: 103, partners: [3, 4] },
      ],
      person: 7,
      term: "Paternal 1st cousin",
    },
  ])("$name", ({ couples, person, term, options }) => {
    expect(relationships(couples as CoupleFixture[], options).get(`Test, P${person}`)).toBe(term);
  });
});
