import { describe, expect, it } from "vitest";
import type { Book, BookItem } from "../../../src/books/book";
import { addBuiltItem, bookChartGraph, bookDefinition, buildBookItem, NO_ASSETS, noBuiltItems } from "../../../src/books/bookDocument";
import { BookWork } from "../../../src/books/bookWork";
import { decodeDefinition } from "../../../src/pdf/pdfDefinition";
import { defaultReportOptions } from "../../../src/reports/reportOptions";
import type { ReportData } from "../../../src/reports/reportSnapshot";
import { fact, snapshotOf } from "../reports/snapshotFixture";

const NOW = new Date("2026-03-05T14:07:09Z");

// Ann and Cid died long ago; Cid is private.
const DATA: ReportData = snapshotOf([
  { id: 1, given: "Ann", surname: "Hale", facts: [fact("BIRT", "1850"), fact("DEAT", "1920")] },
  { id: 3, given: "Cid", surname: "Hale", facts: [fact("BIRT", "1851"), fact("DEAT", "1900")], private: true },
]);

const list = (nameFilter = ""): BookItem => ({
  id: "list",
  type: "report",
  title: "",
  private: false,
  definition: { id: "r", name: "List", kind: "individuals", rootId: null, options: { ...defaultReportOptions(2026), nameFilter } },
});

const book = (items: BookItem[], includePrivate: boolean): Book => ({
  id: "book-1",
  name: "Hale family",
  options: { ...defaultReportOptions(2026), includePrivate },
  items: [{ id: "toc", type: "toc", title: "Contents", private: false }, ...items],
});

const goOn = async () => {};

async function printed(work: BookWork, composed: Book): Promise<string> {
  await work.plan(composed, NOW, goOn);
  return JSON.stringify(decodeDefinition(work.define(NO_ASSETS).definition).content);
}

describe("the book worker's compositions", () => {
  it("makes the definition the page would, for both layouts", async () => {
    const composed = book([list()], true);
    const work = new BookWork({ data: DATA, tasks: [] });
    await work.plan(composed, NOW, goOn);
    const built = noBuiltItems();
    const report = composed.items[1] as Extract<BookItem, { type: "report" }>;
    addBuiltItem(built, report.id, buildBookItem(composed, DATA, report, [], 2026, () => bookChartGraph(composed, DATA, 2026))!);
    const pages = new Map([["book-heading-list", [2]]]);
    expect(decodeDefinition(work.define(NO_ASSETS).definition)).toEqual(JSON.parse(JSON.stringify(bookDefinition(composed, DATA, NOW, built, NO_ASSETS).definition)));
    expect(decodeDefinition(work.define(null, pages).definition)).toEqual(JSON.parse(JSON.stringify(bookDefinition(composed, DATA, NOW, built, NO_ASSETS, pages).definition)));
  });

  it("builds a kept report again when the privacy options or its own options change", async () => {
    const work = new BookWork({ data: DATA, tasks: [] });
    const steps: [Book, boolean, boolean][] = [
      [book([list()], true), true, true],
      [book([list()], false), true, false],
      [book([list()], true), true, true],
      [book([list("Ann")], true), true, false],
      [book([list()], true), true, true],
    ];
    for (const [composed, ann, cid] of steps) {
      const text = await printed(work, composed);
      expect([text.includes("Ann"), text.includes("Cid")]).toEqual([ann, cid]);
    }
  });

  it("gathers the names of an index of hundreds of thousands of persons", () => {
    const built = noBuiltItems();
    addBuiltItem(built, "index", { shownNames: Array.from({ length: 500_000 }, (_, n) => `Person ${n}`), chartPersons: [] });
    expect(built.shownNames).toHaveLength(500_000);
  });

  it("a composition stopped for a newer one leaves nothing to lay out", async () => {
    const work = new BookWork({ data: DATA, tasks: [] });
    await work.plan(book([list()], true), NOW, goOn);
    const stop = async () => {
      throw new Error("stopped");
    };
    await expect(work.plan(book([list("Ann")], false), NOW, stop)).rejects.toThrow("stopped");
    expect(() => work.define(NO_ASSETS)).toThrow("The book has not been prepared.");
    expect(await printed(work, book([list("Ann")], false))).not.toContain("Cid");
  });
});
