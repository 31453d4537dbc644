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
});
