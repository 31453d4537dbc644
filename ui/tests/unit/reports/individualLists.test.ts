import { describe, expect, it } from "vitest";
import { buildReport } from "../../../src/reports/reportBuild";
import { reportKind } from "../../../src/reports/reportCatalogue";
import type { TableBlock } from "../../../src/reports/reportDocument";
import { cellText } from "../../../src/reports/richText";
import { fact, snapshotOf } from "./snapshotFixture";

// The Hales and a Ross, one person without a surname, one living (masked) person, one couple.
function tree() {
  return snapshotOf(
    [
      { id: 1, given: "John", surname: "Hale", facts: [fact("BIRT", "29 FEB 1820", { place: "Leeds, Yorkshire, England" }), fact("REFN", null, { description: "10" })] },
      { id: 2, given: "Mary", surname: "Ross", sex: "Female", facts: [fact("BIRT", "3 FEB 1825"), fact("DEAT", "1890"), fact("REFN", null, { description: "9" })] },
      { id: 3, given: "Ann", surname: "Hale", sex: "Female", facts: [fact("BIRT", "ABT 1850"), fact("EMAIL", null, { description: "ann@example.org" })] },
      { id: 4, given: "Tom", facts: [fact("PHON", null, { description: " " }), fact("DEAT", "1900")] },
      { id: 5, given: "Zed", surname: "Able", facts: [fact("BIRT", "1 JAN 1990")] },
    ],
    [{ id: 10, partners: [1, 2], children: [3], facts: [fact("MARR", "14 FEB 1849", { place: "York" }), fact("REFNU", null, { description: "M1" })] }],
  );
}

function listTable(listType: string, options: object = {}): TableBlock {
  const document = buildReport({ kind: reportKind("individuals")!, data: tree(), rootId: null, options: { listType, privatizeLiving: true, ...options }, thisYear: 2026 });
  return document.blocks[0] as TableBlock;
}

const rowTexts = (table: TableBlock) => table.rows.map((row) => row.cells.map((cell) => cellText(cell, " / ")));

describe("lists of individuals", () => {
  it("groups the index by surname, then no surname, then the masked persons under Living", () => {
    const table = listTable("index");
    expect(table.columns.map((column) => [column.label, column.width])).toEqual([
      ["Given names", "30%"],
      ["Born", "17%"],
      ["Died", "17%"],
      ["Parents", "28%"],
      ["ID", "8%"],
    ]);
    expect(rowTexts(table)).toEqual([
      ["HALE / ·  2"],
      ["Ann", "Abt. 1850", "", "Hale, John\nRoss, Mary", ""],
      ["John", "29 Feb 1820 / Leeds, England", "", "", "10"],
      ["ROSS / ·  1"],
      ["Mary", "03 Feb 1825", "1890", "", "9"],
      ["[no surname] / ·  1"],
      ["Tom", "", "1900", "", ""],
      ["Living / ·  1"],
      ["Living", "", "", "", ""],
    ]);
    expect(table.divider).toBeNull();
    expect(listTable("index", { divider: true }).divider).toBe("dotted");
  });

  it("lists the parents of a child's preferred parent set, the first one stored for that child", () => {
    const data = snapshotOf(
      [
        { id: 1, given: "John", surname: "Hale" },
        { id: 2, given: "Mary", surname: "Ross", sex: "Female" },
        { id: 3, given: "Ann", surname: "Hale", sex: "Female" },
        { id: 4, given: "Tom", surname: "Moor" },
      ],
      [
        { id: 10, partners: [1, 2], children: [3] },
        { id: 11, partners: [4, null], children: [3] },
      ],
    );
    const parentsOfAnn = (preferred: { child_id: number; relationship_id: number }[]) => {
      const document = buildReport({ kind: reportKind("individuals")!, data: { ...data, preferred_parents: preferred }, rootId: null, options: { listType: "index" }, thisYear: 2026 });
      return rowTexts(document.blocks[0] as TableBlock).find((row) => row[0] === "Ann")?.[3];
    };
    expect(parentsOfAnn([])).toBe("Hale, John\nRoss, Mary");
    expect(parentsOfAnn([{ child_id: 1, relationship_id: 10 }, { child_id: 3, relationship_id: 11 }, { child_id: 3, relationship_id: 10 }])).toBe("Moor, Tom");
  });

  it("orders the index by IDs in natural number order, persons without one last, with each couple's reference", () => {
    expect(rowTexts(listTable("ids")).map((row) => [row[0], row[1], row[4], row[5]])).toEqual([
      ["9", "Ross, Mary", "M1", "Hale, John"],
      ["10", "Hale, John", "M1", "Ross, Mary"],
      ["", "Hale, Ann", "", ""],
      ["", "Living", "", ""],
      ["", "Tom", "", ""],
    ]);
  });

  it("leaves out the ID columns of the index by IDs when no listed person or couple has a reference", () => {
    const bare = snapshotOf(
      [
        { id: 1, given: "John", surname: "Hale" },
        { id: 2, given: "Mary", surname: "Ross", sex: "Female" },
      ],
      [{ id: 10, partners: [1, 2] }],
    );
    const document = buildReport({ kind: reportKind("individuals")!, data: bare, rootId: null, options: { listType: "ids" }, thisYear: 2026 });
    const table = document.blocks[0] as TableBlock;
    expect(table.columns.map((column) => [column.label, column.width])).toEqual([
      ["Name", "34%"],
      ["Born", "17%"],
      ["Died", "17%"],
      ["Spouse", "32%"],
    ]);
    expect(rowTexts(table)).toEqual([
      ["Hale, John", "", "", "Ross, Mary"],
      ["Ross, Mary", "", "", "Hale, John"],
    ]);
  });

  it("lists birthdays by month with the age in the calendar year for persons without a death", () => {
    const table = listTable("birthdays");
    expect(table.columns.at(-1)!.label).toBe("Age in 2026");
    expect(rowTexts(table)).toEqual([
      ["February / ·  2"],
      ["3", "Ross, Mary", "03 Feb 1825", ""],
      ["29", "Hale, John", "29 Feb 1820 / Leeds, Yorkshire, England", "206"],
      ["Month not recorded / ·  3"],
      ["", "Hale, Ann", "Abt. 1850", "176"],
      ["", "Living", "", ""],
      ["", "Tom", "", ""],
    ]);
  });

  it("lists anniversaries with the partners and the years since the marriage", () => {
    expect(rowTexts(listTable("anniversaries"))).toEqual([["February / ·  1"], ["14", "Hale, John & Ross, Mary", "14 Feb 1849 / York", "177"]]);
  });

  it("lists only persons with contact details that have text", () => {
    expect(rowTexts(listTable("contacts"))).toEqual([["HALE / ·  1"], ["Ann", "", "ann@example.org", ""]]);
  });
});
