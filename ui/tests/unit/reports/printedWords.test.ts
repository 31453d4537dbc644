import { describe, expect, it } from "vitest";
import { renamedBook, defaultBook } from "../../../src/books/book";
import { inCapitals } from "../../../src/reports/capitals";
import { buildReport } from "../../../src/reports/reportBuild";
import { reportKind } from "../../../src/reports/reportCatalogue";
import { prepareReportDataset } from "../../../src/reports/reportDataset";
import { factSentences } from "../../../src/reports/reportSentences";
import type { TableBlock } from "../../../src/reports/reportDocument";
import { cellText } from "../../../src/reports/richText";
import { fact, snapshotOf } from "./snapshotFixture";

// Wordings the reports print, each once wrong.
describe("printed wordings", () => {
  it.each([
    ["Παπαδόπουλος", "ΠΑΠΑΔΟΠΟΥΛΟΣ"],
    ["Άννα Ευαγγελίου", "ΑΝΝΑ ΕΥΑΓΓΕΛΙΟΥ"],
    ["Ελληνικό ΐ", "ΕΛΛΗΝΙΚΟ Ϊ"],
    ["Żółkiewski", "ŻÓŁKIEWSKI"],
    ["Dvořák", "DVOŘÁK"],
    ["Иванов", "ИВАНОВ"],
  ])("%s in capitals reads %s: Greek drops its tonos, other scripts keep their marks", (text, capitals) => {
    expect(inCapitals(text)).toBe(capitals);
  });

  const data = snapshotOf(
    [
      { id: 1, given: "Adam", surname: "First", facts: [fact("BIRT", "4004 B.C.", { place: ", Versailles" }), fact("DEAT", "3074 B.C.")] },
      { id: 2, given: "Eve", surname: "First", sex: "Female", facts: [fact("BIRT", "4000 B.C.")] },
      { id: 3, given: "Cain", surname: "First", facts: [fact("BIRT", "3900 B.C.")] },
    ],
    [
      { id: 10, partners: [1, 2], children: [3], facts: [fact("REFN", null, { description: "77" })] },
      { id: 11, partners: [3, null] },
    ],
  );

  it("prints a year before Christ as B.C. in the Surname Report", () => {
    const table = buildReport({ kind: reportKind("surname")!, data, rootId: null, options: {}, thisYear: 2026 }).blocks[0] as TableBlock;
    const first = table.rows.find((row) => cellText(row.cells[0]!) === "FIRST")!;
    expect(first.cells.slice(5).map((cell) => cellText(cell))).toEqual(["4004 B.C.", "3074 B.C."]);
  });

  it("prints a place without its empty parts", () => {
    const dataset = prepareReportDataset(data, 1, { includePrivate: false, privatizeLiving: false }, 2026);
    const told = factSentences(dataset, dataset.people.get(1)!).map((entry) => entry.text);
    expect(told[0]).toContain("in Versailles");
    expect(told.join(" ")).not.toMatch(/in ,/);
  });

  it("tells no couple's reference number as a sentence", () => {
    const dataset = prepareReportDataset(data, 1, { includePrivate: false, privatizeLiving: false }, 2026);
    expect(factSentences(dataset, dataset.people.get(1)!).map((entry) => entry.text).join(" ")).not.toMatch(/reference/i);
  });

  it("lists no bare \"married\" in the Ahnentafel for a couple with nothing known", () => {
    const document = buildReport({ kind: reportKind("ahnentafel")!, data, rootId: 3, options: {}, thisYear: 2026 });
    const text = JSON.stringify(document.blocks);
    expect(text).not.toMatch(/married[;.]/);
  });

  it("retitles a new book's title page with the book, and keeps a title page the user titled", () => {
    const book = defaultBook(2026);
    const renamed = renamedBook(book, "The Hale family");
    expect(renamed.items[0]).toMatchObject({ type: "title", title: "The Hale family" });
    const typed = renamedBook({ ...renamed, items: [{ ...renamed.items[0]!, title: "Our story" } as (typeof renamed.items)[number]] }, "Hales");
    expect(typed.items[0]).toMatchObject({ title: "Our story" });
    expect(renamedBook(renamed, "").items[0]).toMatchObject({ title: "Family book" });
  });

  const imported = snapshotOf([
    { id: 1, given: "Ann", surname: "Hale", sex: "Female", facts: [fact("BIRT", "1850"), fact("DEAT", "1920")] },
    { id: 2, facts: [fact("BIRT", "1852")] },
  ]);
  const table = (kind: string, from = imported) => buildReport({ kind: reportKind(kind)!, data: from, rootId: 1, options: {}, thisYear: 2026 }).blocks[0] as TableBlock | undefined;

  it("prints no ID column in the Index of Individuals of a tree without reference numbers, and one with them", () => {
    expect(table("index")!.columns.map((column) => column.label)).toEqual(["Given names", "Born", "Died", "Parents"]);
    const numbered = snapshotOf([{ id: 1, given: "Ann", surname: "Hale", facts: [fact("REFN", null, { description: "12" })] }]);
    expect(table("index", numbered)!.columns.map((column) => column.label)).toEqual(["Given names", "Born", "Died", "Parents", "ID"]);
  });

  it("prints no LDS Ordinance Summary for a tree without ordinances, everyone for a tree with one", () => {
    expect(table("ldsSummary")).toBeUndefined();
    const sealed = snapshotOf([
      { id: 1, given: "Ann", surname: "Hale", sex: "Female" },
      { id: 2 },
      { id: 3, given: "Bob", surname: "Hale", facts: [fact("BAPL", "1900")] },
    ]);
    expect(table("ldsSummary", sealed)!.rows).toHaveLength(3);
  });

  it("names a person recorded without a name \"(unnamed)\", and the index \"[no name]\"", () => {
    const names = buildReport({ kind: reportKind("individuals")!, data: imported, rootId: null, options: {}, thisYear: 2026 }).blocks[0] as TableBlock;
    expect(JSON.stringify(names.rows)).toContain("[no name]");
    const summary = table("ldsSummary", snapshotOf([{ id: 1, facts: [fact("BAPL", "1900")] }]))!;
    expect(cellText(summary.rows[0]!.cells[0]!)).toBe("(unnamed)");
  });
});
