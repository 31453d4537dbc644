import { describe, expect, it } from "vitest";
import { buildReportDocument, reportPdfBytes, type PdfOptions } from "../../../src/pdf/reportPdf";
import { monthWeeks } from "../../../src/pdf/calendarPage";
import { pageGeometry, reportStyle } from "../../../src/pdf/reportStyle";
import type { PageOperation } from "../../../src/pdf/pdfWriter";
import type { ReportBlock, ReportDocument } from "../../../src/reports/reportDocument";
import { defaultReportOptions } from "../../../src/reports/reportOptions";
import { readPdf } from "./pdfBytes";

const NOW = new Date("2026-03-05T14:07:09Z");

function options(extra: Partial<PdfOptions> = {}): PdfOptions {
  return { ...defaultReportOptions(2026), ...extra };
}

function doc(blocks: ReportBlock[], extra: Partial<ReportDocument> = {}): ReportDocument {
  return { title: "Descendants of John Hale", titleRule: true, blocks, rootTitle: false, shownNames: () => [], ...extra };
}

const texts = (operations: PageOperation[]) => operations.flatMap((op) => (op.kind === "text" ? [op.text.trim()] : []));

// A long table spreads over several pages; each row is one person.
function people(count: number): ReportBlock {
  return {
    type: "table",
    columns: [{ label: "Name:", width: "60%" }, { label: "Born" }],
    rows: Array.from({ length: count }, (_, index) => ({ cells: [`Person ${index + 1}`, `${1800 + index}`] })),
  };
}

describe("the report style and page", () => {
  it.each([
    [20, 2, 40],
    [4, 6 / 9, 13.33],
    [9, 1, 20],
  ])("font size %d gives scale %d and a title of %d points", (fontSize, scale, title) => {
    const style = reportStyle({ fontSize, fontFamily: "sans", printerFriendly: false });
    expect(style.scale).toBeCloseTo(scale);
    expect(style.sizes.title).toBe(title);
  });

  it("makes Letter pages, landscape turned, with room at the top for a repeated title", () => {
    const style = reportStyle({ fontSize: 9, fontFamily: "serif", printerFriendly: true });
    expect(style.fonts.body).toBe("NotoSerif");
    expect(style.palette).toMatchObject({ band: null, zebra: null, head: null, headText: "#1E2227" });
    expect(pageGeometry({ margin: 0.75, orientation: "landscape", titleEveryPage: false }, style)).toMatchObject({ width: 792, height: 612, margin: 54, topMargin: 54, contentWidth: 684 });
    expect(pageGeometry({ margin: 0.1, orientation: "portrait", titleEveryPage: true }, style).topMargin).toBeCloseTo(8 * 1.3 + 5 + 14);
  });
});

describe("a report made into a PDF", () => {
  it("prints the title and \"Nothing to report.\" when every block is empty", () => {
    const pdf = readPdf(reportPdfBytes(doc([people(0), { type: "endnotes", notes: [] }]), options(), NOW));
    expect(pdf.pageCount).toBe(1);
    expect(pdf.pageStrings[0]).toEqual(expect.arrayContaining(["Descendants of John Hale", "Nothing to report.", "Page 1 of 1"]));
  });

  it("repeats a cut title on later pages only, and numbers every page of the whole", () => {
    const document = doc([people(160)], { title: "The Family of John Hale Leeds", subtitle: "Register of descendants" });
    const definition = buildReportDocument(document, options({ titleEveryPage: true, fontSize: 9, footer: "Hale one-name study" }), NOW);
    const pages = definition.spec.pages;
    expect(pages.length).toBeGreaterThan(2);
    const first = texts(pages[0]!.operations);
    const second = texts(pages[1]!.operations);
    expect(first.filter((value) => value === "Register of descendants")).toHaveLength(1); // the title block only
    expect(second).toContain("Register of descendants");
    expect(second).toContain(`Page 2 of ${pages.length}`);
    expect(second).toContain("Hale one-name study");
    expect(second).toContain("NAME");
    expect(second.some((value) => value.startsWith("Person "))).toBe(true);
  });

  it("cuts a running title that does not fit with \"…\"", () => {
    const title = "The Family of John Hale of Leeds and York and Beverley and Hull in Yorkshire, England and Wales";
    const definition = buildReportDocument(doc([people(160)], { title, subtitle: "Register" }), options({ titleEveryPage: true, margin: 2 }), NOW);
    const running = texts(definition.spec.pages[1]!.operations).find((value) => value.startsWith("The Family"))!;
    expect(running.endsWith("…")).toBe(true);
    expect(running.length).toBeLessThan(title.length);
  });

  it("prints in the index the first page of the person's entry from the first pass", () => {
    const blocks: ReportBlock[] = [
      people(150),
      { type: "heading", level: 2, text: "Ann Hale", id: "p3" },
      people(150),
      { type: "heading", level: 2, text: "Ann Hale again", id: "p3b" },
      { type: "nameIndex", groups: [{ heading: "Hale", entries: [{ name: "Hale, Ann", span: "1850–1900", refs: ["p3", "p3b"], personId: 3 }] }] },
    ];
    const first = buildReportDocument(doc(blocks), options(), NOW);
    const annPage = first.anchorPages.get("p3")![0]!;
    const againPage = first.anchorPages.get("p3b")![0]!;
    expect(againPage).toBeGreaterThan(annPage);
    const pdf = readPdf(reportPdfBytes(doc(blocks), options(), NOW));
    const index = pdf.pageStrings.at(-1)!;
    expect(index).toContain("Index of Names");
    expect(index.some((value) => value.endsWith(`. . . ${annPage}, ${againPage}`))).toBe(true);
  });

  it("prints a printer-friendly table header in ink on white with no stripes", () => {
    for (const printerFriendly of [false, true]) {
      const definition = buildReportDocument(doc([people(6)]), options({ printerFriendly }), NOW);
      const operations = definition.spec.pages[0]!.operations;
      const header = operations.find((op) => op.kind === "text" && op.text.trim() === "NAME");
      const fills = operations.filter((op) => op.kind === "box");
      expect(header).toMatchObject({ color: printerFriendly ? "#1E2227" : "#FFFFFF", font: "Helvetica-Bold" });
      expect(fills.length).toBe(printerFriendly ? 0 : 4); // the dark head and every other of six rows
    }
  });

  it("keeps a heading off the foot of a page: it moves to the next page with its first row", () => {
    const rowsThatFill = (definitionRows: number) => buildReportDocument(doc([people(definitionRows), { type: "sectionBar", text: "Children" }, people(1)]), options(), NOW);
    for (let rows = 40; rows < 70; rows += 1) {
      const pages = rowsThatFill(rows).spec.pages;
      const barPage = pages.findIndex((page) => texts(page.operations).includes("CHILDREN"));
      const last = texts(pages[barPage]!.operations).filter((value) => value.startsWith("Person ") || value === "CHILDREN").at(-1);
      expect(last, `with ${rows} rows`).not.toBe("CHILDREN");
    }
  });

  it("draws a report picture and writes \"Image unavailable\" for a missing one", () => {
    const picture = { jpeg: new Uint8Array([0xff, 0xd8, 0xff, 0xd9]), width: 400, height: 300 };
    const grid: ReportBlock = { type: "photoGrid", items: [{ picture: { id: 7, guid: "g7" }, caption: "Leeds" }, { picture: { id: 8, guid: "g8" } }] };
    const definition = buildReportDocument(doc([grid]), options(), NOW, { pictures: new Map([[7, picture]]) });
    const operations = definition.spec.pages[0]!.operations;
    expect(operations.filter((op) => op.kind === "picture")).toHaveLength(1);
    const shown = texts(operations).join(" ");
    expect(shown).toContain("Leeds");
    expect(shown).toContain("Image unavailable (missing file or unsupported format)");
    expect(definition.spec.pictures).toEqual([picture]);
  });

  it("carries a note longer than a page over to the next pages, every line inside the body", () => {
    const words = Array.from({ length: 2400 }, (_, index) => `word${index}`).join(" ");
    const note: ReportBlock = { type: "narrative", style: "notes", items: [{ kind: "paragraph", text: `${words} END` }] };
    const definition = buildReportDocument(doc([note]), options({ showFooter: false }), NOW);
    const pages = definition.spec.pages;
    expect(pages.length).toBeGreaterThan(1);
    for (const page of pages) for (const op of page.operations) if (op.kind === "text") expect(op.y).toBeLessThanOrEqual(792 - 54 + 1);
    expect(texts(pages.at(-1)!.operations).join(" ")).toContain("END");
    const shown = pages.flatMap((page) => texts(page.operations)).join(" ");
    expect(shown.split(/\s+/).filter((word) => word.startsWith("word"))).toHaveLength(2400);
  });

  it("gives a month that starts on a Saturday six weeks, on a page of its own, with \"+N more\" for a full day", () => {
    expect(monthWeeks(2026, 7, 0)).toEqual({ lead: 6, days: 31, rows: 6 });
    expect(monthWeeks(2026, 7, 1).rows).toBe(6);
    expect(monthWeeks(2026, 1, 0).rows).toBe(4); // February 2026 starts on a Sunday
    const entries = Array.from({ length: 30 }, (_, index) => ({ day: 14, kind: "birth" as const, text: `Person ${index + 1} (born 1900)` }));
    const month: ReportBlock = { type: "calendarMonth", title: "August 2026", year: 2026, month: 7, entries };
    const definition = buildReportDocument(doc([people(2), month]), options({ titleEveryPage: false }), NOW);
    const page = definition.spec.pages[1]!;
    expect(definition.spec.pages).toHaveLength(2);
    const shown = texts(page.operations);
    expect(shown).toEqual(expect.arrayContaining(["August 2026", "Sunday", "Saturday", "31"]));
    expect(shown.some((value) => /^\+\d+ more$/.test(value))).toBe(true);
    const rules = page.operations.filter((op) => op.kind === "line" && op.y1 === op.y2 && op.x2 - op.x1 > 400);
    expect(rules.length).toBe(7 + 1); // the week rules and the footer's hair line
  });

  it("sets a long index in two columns, a group going on in the next column under its heading marked continued", () => {
    const entries = Array.from({ length: 160 }, (_, index) => ({ name: `Hale, Person ${index + 1}`, span: "1850–1900", refs: [], personId: index, pages: "1" }));
    const definition = buildReportDocument(doc([{ type: "nameIndex", groups: [{ heading: "Hale", entries }] }]), options(), NOW);
    const [first, second] = definition.spec.pages;
    const heads = (page: typeof first) => page!.operations.filter((op) => op.kind === "text" && op.text.startsWith("HALE"));
    expect(heads(first).map((op) => op.kind === "text" && op.text)).toEqual(["HALE", "HALE (CONTINUED)"]);
    const xs = new Set(first!.operations.flatMap((op) => (op.kind === "text" && op.text.startsWith("Hale,") ? [op.x] : [])));
    expect(xs.size).toBe(2);
    expect(heads(second).map((op) => op.kind === "text" && op.text)).toEqual(["HALE (CONTINUED)", "HALE (CONTINUED)"]);
    const shown = definition.spec.pages.flatMap((page) => texts(page.operations)).filter((value) => value.startsWith("Hale, Person"));
    expect(shown).toHaveLength(160);
  });

  it("indents an outline tree by depth, a spouse one step deeper, and anchors each entry", () => {
    const tree: ReportBlock = {
      type: "outlineTree",
      lines: [
        { depth: 0, number: "1", name: "John Hale", span: "1820–1890", id: "p1", facts: "b. Leeds" },
        { depth: 0, name: "Mary Ross", spouse: true, id: "p2" },
        { depth: 1, number: "2", name: "Ann Hale", id: "p3" },
      ],
    };
    const definition = buildReportDocument(doc([tree]), options(), NOW);
    const xOf = (value: string) => {
      const found = definition.spec.pages[0]!.operations.findLast((op) => op.kind === "text" && op.text.trim().endsWith(value));
      return found?.kind === "text" ? found.x : NaN;
    };
    expect(xOf("+")).toBeGreaterThan(xOf("1 John Hale"));
    expect(xOf("2 Ann Hale")).toBeCloseTo(xOf("+"));
    expect(texts(definition.spec.pages[0]!.operations)).toEqual(expect.arrayContaining(["+", "b. Leeds", "1820–1890"]));
    expect([...definition.anchorPages.keys()]).toEqual(["p1", "p2", "p3"]);
  });
});

