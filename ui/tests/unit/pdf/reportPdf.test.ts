import { beforeAll, describe, expect, it } from "vitest";
import { definitionTexts, monthWeeks } from "../../../src/pdf/blockContent";
import { BUILD_CANCELLED } from "../../../src/pdf/pdfBuilder";
import { materializeDefinition, type PdfDefinition } from "../../../src/pdf/pdfDefinition";
import { buildReportDocument, NOTHING_TO_REPORT, type PdfOptions } from "../../../src/pdf/reportDefinition";
import { reportPdfBytes } from "../../../src/pdf/reportPdf";
import { cutText, pageGeometry, reportStyle, textUnits } from "../../../src/pdf/reportStyle";
import type { FormSection, NarrativeItem, ReportBlock, ReportDocument } from "../../../src/reports/reportDocument";
import { defaultReportOptions } from "../../../src/reports/reportOptions";
import { pdfFirstPageLines, pdfFonts, pdfText, serveFontFiles } from "./pdfFiles";

const NOW = new Date("2026-03-05T14:07:09Z");

beforeAll(() => serveFontFiles());

function options(extra: Partial<PdfOptions> = {}): PdfOptions {
  return { ...defaultReportOptions(2026), ...extra };
}

function doc(blocks: ReportBlock[], extra: Partial<ReportDocument> = {}): ReportDocument {
  return { title: "Descendants of John Hale", titleRule: true, blocks, rootTitle: false, shownNames: () => [], ...extra };
}

// A long table spreads over several pages; each row is one person.
function people(count: number): ReportBlock {
  return {
    type: "table",
    columns: [{ label: "Name:", width: "60%" }, { label: "Born" }],
    rows: Array.from({ length: count }, (_, index) => ({ cells: [`Person ${index + 1}`, `${1800 + index}`] })),
  };
}

type Node = Record<string, unknown>;

/** Every object node of a definition's content, depth first. */
function nodes(value: unknown, out: Node[] = []): Node[] {
  if (Array.isArray(value)) for (const item of value) nodes(item, out);
  else if (value && typeof value === "object") {
    out.push(value as Node);
    for (const [key, child] of Object.entries(value)) if (key !== "layout") nodes(child, out);
  }
  return out;
}

const content = (definition: PdfDefinition) => nodes(definition.content);
const tables = (definition: PdfDefinition) => content(definition).filter((node) => node.table) as { table: Node; layout: Node }[];
const textOf = (node: Node) => definitionTexts(node.text).join("");

describe("the report style and page", () => {
  it.each([
    ["Łukasz Żółkiewski", 8, "Łukasz…", 17],
    ["Αλέξανδρος", 10, "Αλέξανδρος", 10],
    // A Chinese, Japanese or Korean letter is one em wide: it counts as two.
    ["王小明王小明", 7, "王小明…", 12],
    ["山田 はなこ", 11, "山田 はなこ", 11],
    ["김민준 Kim", 6, "김민…", 10],
  ])("%j cut to %d letters is %j (%d letters long)", (text, limit, cut, units) => {
    expect(cutText(text, limit)).toBe(cut);
    expect(textUnits(text)).toBe(units);
  });

  it.each([
    [9, 1, 20, 9],
    [20, 2, 40, 18],
    [4, 6 / 9, 13.33, 6],
  ])("a font size of %s points has scale %s, a %s-point title and a %s-point body", (fontSize, scale, title, body) => {
    const style = reportStyle({ fontSize, fontFamily: "sans", printerFriendly: false });
    expect(style.scale).toBeCloseTo(scale);
    expect(style.sizes.title).toBe(title);
    expect(buildReportDocument(doc([]), options({ fontSize }), NOW).defaultStyle.fontSize).toBe(body);
  });

  it("makes Letter pages, landscape turned, with room at the top for a repeated title", () => {
    const style = reportStyle({ fontSize: 9, fontFamily: "sans", printerFriendly: false });
    expect(pageGeometry({ margin: 0.75, orientation: "portrait", titleEveryPage: false }, style)).toMatchObject({ width: 612, height: 792, topMargin: 54 });
    expect(pageGeometry({ margin: 0.25, orientation: "landscape", titleEveryPage: true }, style)).toMatchObject({ width: 792, height: 612, topMargin: 8 * 1.3 + 5 + 14 });
  });
});

describe("the document definition of each block", () => {
  const table = (definition: PdfDefinition) => tables(definition)[0]!;
  it.each<[string, ReportBlock[], Partial<PdfOptions>, (definition: PdfDefinition) => void]>([
    ["a table repeats its header row and never splits a row", [people(5)], {}, (definition) => {
      expect(table(definition).table).toMatchObject({ headerRows: 1, keepWithHeaderRows: 1, dontBreakRows: true });
      const header = (table(definition).table.body as Node[][])[0]!;
      expect(header.map((cell) => cell.text)).toEqual(["NAME", "BORN"]);
    }],
    ["a table prints its header on the dark head with white text and stripes every other row", [people(4)], {}, (definition) => {
      const { layout, table: body } = table(definition);
      expect((body.body as Node[][])[0]![0]).toMatchObject({ color: "#FFFFFF" });
      expect(layout.fills).toEqual(["#2F3B48", null, "#F5F7F9", null, "#F5F7F9"]);
    }],
    ["a printer-friendly table prints its header in ink on white, without stripes", [people(4)], { printerFriendly: true }, (definition) => {
      const { layout, table: body } = table(definition);
      expect((body.body as Node[][])[0]![0]).toMatchObject({ color: "#1E2227" });
      expect(layout.fills).toEqual([null, null, null, null, null]);
      expect((layout.hLines as number[])[1]).toBe(0.75);
    }],
    ["a table header shrinks until its longest word fits, never below 5.5 points", [{ type: "table", columns: [{ label: "Relationship", width: "40pt" }, { label: "Relationship", width: "24pt" }, { label: "B" }], rows: [{ cells: ["x", "y", "z"] }] }], {}, (definition) => {
      const header = (table(definition).table.body as Node[][])[0]!;
      expect(header.map((cell) => cell.fontSize)).toEqual([5.5, 5.5, 5.5]);
      const roomy = buildReportDocument(doc([{ type: "table", columns: [{ label: "Relationship", width: "70pt" }, { label: "B" }], rows: [{ cells: ["x", "y"] }] }]), options(), NOW);
      expect(((table(roomy).table.body as Node[][])[0]!).map((cell) => cell.fontSize)).toEqual([8, 8]);
    }],
    ["a fact grid repeats its header and never splits a fact", [{ type: "factGrid", rows: [{ fact: "Birth", date: "1850", age: "0", place: "York" }] }], {}, (definition) => {
      expect(table(definition).table).toMatchObject({ headerRows: 1, dontBreakRows: true });
      expect(((table(definition).table.body as Node[][])[0]!).map((cell) => cell.text)).toEqual(["FACT", "DATE", "PLACE", "DESCRIPTION"]);
    }],
    ["headings and section bars are headlines; their own rule goes with them", [{ type: "heading", level: 2, text: "Ann Hale" }, { type: "sectionBar", text: "Children", count: "3" }], {}, (definition) => {
      const headlines = content(definition).filter((node) => node.headlineLevel === 1);
      expect(headlines.map((node) => textOf(node) || "bar")).toEqual(["Ann Hale", "bar"]);
      expect(content(definition).filter((node) => node.canvas && node.headlineLevel === 2)).toHaveLength(1);
    }],
    ["a name index after other blocks starts a page; its title is a headline", [people(1), { type: "nameIndex", groups: [{ heading: "Hale", entries: [{ name: "Hale, Ann", span: "1850–1930", refs: [], personId: 1 }] }] }], {}, (definition) => {
      const index = content(definition).find((node) => node.pageBreak === "before")!;
      expect(definitionTexts(index)).toContain("Index of Names");
      expect(definitionTexts(index)).toContain("HALE");
    }],
    ["a month whose first day is a Saturday takes six weeks under the weekday row", [{ type: "calendarMonth", title: "February 2025", year: 2025, month: 1, entries: [{ day: 1, kind: "birth", text: "Ann Hale" }] }], {}, (definition) => {
      expect(monthWeeks(2025, 1, 0)).toEqual({ lead: 6, days: 28, rows: 5 });
      expect(monthWeeks(2025, 2, 0)).toEqual({ lead: 6, days: 31, rows: 6 });
      expect((table(definition).table.body as unknown[]).length).toBe(1 + 5);
    }],
    ["cell glyphs and stars are vector shapes, not letters the fonts lack", [{ type: "table", columns: [{ label: "A" }, { label: "B" }], rows: [{ cells: [{ glyph: "boxChecked" }, { stars: 3 }] }] }], {}, (definition) => {
      expect(definitionTexts(definition.content).join("")).not.toMatch(/[☐☑◆▲★]/u);
      const canvases = content(definition).filter((node) => node.canvas);
      expect(canvases.map((node) => (node.canvas as unknown[]).length)).toEqual([1, 2, 3]);
    }],
  ])("%s", (_, blocks, extra, check) => check(buildReportDocument(doc(blocks), options(extra), NOW)));

  it.each([
    ["no block", []],
    ["only empty blocks", [people(0), { type: "heading", level: 1, text: "Ancestors" }]],
  ] as [string, ReportBlock[]][])("prints the title and \"Nothing to report.\" with %s", (_, blocks) => {
    const texts = definitionTexts(buildReportDocument(doc(blocks), options(), NOW).content);
    expect(texts).toContain("Descendants of John Hale");
    expect(texts).toContain(NOTHING_TO_REPORT);
  });

  it("prints a message instead of the blocks, without \"Nothing to report.\"", () => {
    const texts = definitionTexts(buildReportDocument(doc([people(2)], { message: "Select a person to use as the root." }), options(), NOW).content);
    expect(texts).toContain("Select a person to use as the root.");
    expect(texts).not.toContain("Person 1");
    expect(texts).not.toContain(NOTHING_TO_REPORT);
  });

  it("gives an anchor to its first element only", () => {
    const blocks: ReportBlock[] = [
      { type: "heading", level: 2, text: "Ann", id: "p1" },
      { type: "heading", level: 2, text: "Ann again", id: "p1" },
    ];
    expect(content(buildReportDocument(doc(blocks), options(), NOW)).filter((node) => node.id === "p1")).toHaveLength(1);
  });

  it("keeps a heading and a short table after it in one unbreakable block, and leaves a long one to the headline rule", () => {
    const { document } = materializeDefinition(
      buildReportDocument(doc([{ type: "heading", level: 2, text: "Ann Hale" }, people(3), { type: "heading", level: 2, text: "Everyone" }, people(40)]), options(), NOW),
    );
    const blocks = (document.content as Node[]).filter((node) => node.unbreakable === true);
    expect(blocks).toHaveLength(1);
    const kept = nodes(blocks[0]!.stack);
    expect(kept.some((node) => textOf(node) === "Ann Hale")).toBe(true);
    expect(kept.some((node) => textOf(node) === "Person 3")).toBe(true);
    expect(kept.some((node) => textOf(node) === "Everyone")).toBe(false);
  });

  // pdfmake lists a node on every page it reports for it; a text with an id is told its real page first.
  const at = (pageNumbers: number[], extra: Node = {}) => ({ pageNumbers, startPosition: { verticalRatio: 0.9 }, ...extra });
  it.each<[string, object, object[], boolean]>([
    ["followed only by its own parts", at([2], { headlineLevel: 1 }), [at([2], { headlineLevel: 2 })], true],
    ["last of all", at([2], { headlineLevel: 1 }), [], true],
    ["followed by another headline only", at([2], { headlineLevel: 1 }), [at([2], { headlineLevel: 1 }), at([2], { headlineLevel: 2 })], true],
    ["followed by content on the page", at([2], { headlineLevel: 1 }), [at([2], { headlineLevel: 2 }), at([2], { table: {} }), at([2], { text: "Ann Hale" })], false],
    // A table is where its cells are; the first row's texts carry ids, so they are told their real page.
    ["followed by a table whose first row moved whole to the next page", at([2], { headlineLevel: 1 }), [at([2], { table: {} }), at([3, 2], { text: "Ann Hale", id: "first-row-1", headlineLevel: 4 })], true],
    ["followed by a table whose first row stayed", at([2], { headlineLevel: 1 }), [at([2], { table: {} }), at([2], { text: "Ann Hale", id: "first-row-1", headlineLevel: 4 })], false],
    ["followed by the running title and footer only", at([2], { headlineLevel: 1 }), [at([2], { stack: true, headlineLevel: 3 }), at([2], { text: "Page 2 of 3", headlineLevel: 3 })], true],
    ["not a headline", at([2]), [], false],
  ])("the headline rule, as pdfmake's page-break test: a headline %s", (_, node, following, moves) => {
    const { document } = materializeDefinition(buildReportDocument(doc([]), options(), NOW));
    const rule = document.pageBreakBefore as (node: object, queries: object) => boolean;
    expect(rule(node, { getFollowingNodesOnPage: () => following })).toBe(moves);
  });
  it("records for an anchored text in a row that moved whole the page it landed on, not the one pdfmake also lists", () => {
    const { document, anchors } = materializeDefinition(buildReportDocument(doc([]), options(), NOW));
    const rule = document.pageBreakBefore as (node: object, queries: object) => boolean;
    rule(at([3, 2], { id: "p3", text: "Ann Hale" }), { getFollowingNodesOnPage: () => [] });
    rule(at([4, 5], { id: "p4", text: "Ann Ross" }), { getFollowingNodesOnPage: () => [] });
    expect(anchors.get("p3")).toEqual([3]);
    expect(anchors.get("p4")).toEqual([4, 5]);
  });
});

describe("a report made into a PDF", () => {
  it("repeats a cut title on later pages only, and numbers every page of the whole", async () => {
    const title = "The Hale and Ross Families of York";
    const bytes = await reportPdfBytes(doc([people(120)], { title, subtitle: "Four generations" }), options({ titleEveryPage: true, footer: "Hale family" }), NOW);
    const pages = await pdfText(bytes);
    expect(pages.length).toBeGreaterThan(2);
    // Page 1 shows the title block only; later pages the running title and subtitle above the rows.
    expect(pages[0]!.split(title).length - 1).toBe(1);
    expect(pages[1]!.trimStart().startsWith(title)).toBe(true);
    expect(pages[1]).toContain("Four generations");
    pages.forEach((page, index) => expect(page).toContain(`Page ${index + 1} of ${pages.length}`));
  });

  it("never ends a page with a section bar: it moves to the next page with its first row", async () => {
    // With 44 to 48 rows above it, the bar falls at the foot of page 1 at least once.
    for (const rows of [44, 46, 48]) {
      const pages = await pdfText(await reportPdfBytes(doc([people(rows), { type: "sectionBar", text: "Children" }, people(1)]), options({ showFooter: false }), NOW));
      const barPage = pages.find((page) => page.includes("CHILDREN"))!;
      const lines = barPage.split("\n").map((line) => line.trim()).filter(Boolean);
      expect(lines.at(-1), `with ${rows} rows`).not.toBe("CHILDREN");
    }
  });

  const lastLines = (pages: string[]) => pages.map((page) => page.split("\n").map((line) => line.trim()).filter(Boolean).at(-1));

  it("never ends a page with a section bar whose table's first row, too tall for the rest of the page, moved whole", async () => {
    const tall: ReportBlock = {
      type: "table",
      columns: [{ label: "Name:", width: "60%" }, { label: "Born" }],
      rows: [{ cells: [Array.from({ length: 12 }, (_, index) => `Line ${index + 1}`).join("\n"), "1850"] }, { cells: ["Ann Ross", "1852"] }],
    };
    for (const rows of [31, 33, 35, 37]) {
      const pages = await pdfText(await reportPdfBytes(doc([people(rows), { type: "sectionBar", text: "Children" }, tall]), options({ showFooter: false }), NOW));
      expect(lastLines(pages), `with ${rows} rows`).not.toContain("CHILDREN");
      expect(pages.find((page) => page.includes("CHILDREN"))).toContain("Line 1");
    }
  });

  it("never ends a page with a bar whose child section moved whole to the next page", async () => {
    const row = (label: string) => ({ label, date: "1850", place: "York" });
    const child = (number: number): FormSection => ({ kind: "person", role: "Child", number: String(number), child: true, name: `Ann Ross ${number}`, rows: ["Born", "Died", "Buried", "Spouse", "Married"].map(row) });
    const partner = (role: string): FormSection => ({ kind: "person", role, name: role, rows: ["Born", "Died", "Buried", "Married", "Father", "Mother"].map(row) });
    // With three children above it, the second bar falls at the foot of page 1.
    for (const count of [2, 3, 4]) {
      const sections: FormSection[] = [partner("Husband"), partner("Wife"), { kind: "bar", text: "Children" }, ...Array.from({ length: count }, (_, index) => child(index + 1)), { kind: "bar", text: "Children of Tom Hale" }, child(20)];
      const pages = await pdfText(await reportPdfBytes(doc([{ type: "form", sections }]), options({ showFooter: false }), NOW));
      expect(lastLines(pages), `with ${count} children`).not.toContain("CHILDREN OF TOM HALE");
      expect(pages.find((page) => page.includes("CHILDREN OF TOM HALE"))).toContain("Ann Ross 20");
    }
  });

  it("never ends a page under the running title with a generation heading whose entry went on to the next page", async () => {
    const long =
      "Ann Hale was born on 12 March 1850 in York, Yorkshire, England. She married Ned Cole on 14 February 1872 in York. She died on 3 May 1930 in Leeds, Yorkshire, England, at the age of eighty. She was buried in the churchyard of St Mary's.";
    const entries = (count: number, first: number): NarrativeItem[] => Array.from({ length: count }, (_, index) => ({ kind: "entry", number: `${first + index}.`, text: `${long} ${long}` }));
    // Around fourteen entries the heading falls at the foot of page 2, which has the running title.
    for (const count of [13, 14, 15]) {
      const items: NarrativeItem[] = [{ kind: "generation", text: "Generation 1" }, ...entries(count, 1), { kind: "generation", text: "Generation 3", sub: "Grandparents" }, ...entries(2, 50)];
      const pages = await pdfText(await reportPdfBytes(doc([{ type: "narrative", items }]), options({ showFooter: false, titleEveryPage: true }), NOW));
      expect(lastLines(pages), `after ${count} entries`).not.toContain("Generation 3 — Grandparents");
    }
  });

  // Rows of one line fill page 1 with 37 or 38 of them; around that count a headline falls at its foot.
  const names = (count: number) => Array.from({ length: count }, (_, index) => ({ cells: [`Person ${index + 1}`] }));
  const column = [{ label: "Name" }];
  const group = { group: true, cells: ["Family Ross"] };
  it.each<[string, (count: number) => ReportBlock[], string]>([
    ["a group row inside a table", (count) => [{ type: "table", columns: column, rows: [...names(count), group, { cells: ["Ann Ross"] }] }], "Family Ross"],
    ["a group row heading a table", (count) => [{ type: "table", columns: column, rows: names(count) }, { type: "table", columns: column, rows: [group, { cells: ["Ann Ross"] }] }], "Family Ross"],
    ["a group row heading a table without a header row", (count) => [{ type: "table", columns: column, rows: names(count) }, { type: "table", columns: column, showHeader: false, rows: [group, { cells: ["Ann Ross"] }] }], "Family Ross"],
  ])("never ends a page with %s: it goes to the next page with the row that follows", async (_, blocks, headline) => {
    let carried = false;
    for (let count = 32; count <= 38; count++) {
      const pages = await pdfText(await reportPdfBytes(doc(blocks(count)), options({ showFooter: false }), NOW));
      const lines = pages.map((page) => page.split("\n").map((line) => line.trim()).filter(Boolean));
      const at = lines.findIndex((page) => page.includes(headline));
      expect(lines[at]!.at(-1), `after ${count} rows`).not.toBe(headline);
      expect(lines[at]!.some((line) => line.startsWith("Ann Ross")), `after ${count} rows`).toBe(true);
      carried ||= at > 0;
    }
    // The counts reach past a full first page.
    expect(carried).toBe(true);
  });

  it("prints a group row and the row it heads in the table's own columns", async () => {
    const columns = [{ label: "Name", width: "50%" }, { label: "Born" }, { label: "Place" }];
    const rows = [{ cells: ["Ann Hale", "1801", "Leeds"] }, group, { cells: ["Ann Ross", "1802", "York"] }, { cells: ["Eve Ross", "1803", "Hull"] }];
    for (const divider of [undefined, "dotted"] as const) {
      const lines = await pdfFirstPageLines(await reportPdfBytes(doc([{ type: "table", columns, rows, ...(divider ? { divider } : {}) }]), options(), NOW));
      const left = (text: string) => lines.find((line) => line.text === text)?.left;
      expect([left("Ann Ross"), left("Family Ross")], `divider ${divider}`).toEqual([left("Ann Hale"), left("Ann Hale")]);
      expect([left("1802"), left("York")], `divider ${divider}`).toEqual([left("1801"), left("Leeds")]);
    }
  });

  it("prints in the index the first page of each entry it names, from the second pass", async () => {
    const blocks: ReportBlock[] = [
      people(70),
      { type: "heading", level: 2, text: "Ann Hale", id: "p3" },
      people(70),
      { type: "heading", level: 2, text: "Ann Hale again", id: "p3b" },
      { type: "nameIndex", groups: [{ heading: "Hale", entries: [{ name: "Hale, Ann", span: "1850–1900", refs: ["p3", "p3b"], personId: 3 }] }] },
    ];
    const pages = await pdfText(await reportPdfBytes(doc(blocks), options(), NOW));
    const annPage = pages.findIndex((page) => /Ann Hale\n/.test(page)) + 1;
    const againPage = pages.findIndex((page) => page.includes("Ann Hale again")) + 1;
    expect(againPage).toBeGreaterThan(annPage);
    expect(pages.at(-1)).toContain("Index of Names");
    expect(pages.at(-1)).toContain(`. . . ${annPage}, ${againPage}`);
  });

  it.each(["sans", "serif"] as const)("prints names outside Latin-1 exactly in the %s family, its fonts embedded", async (fontFamily) => {
    const names = ["Łukasz Żółkiewski", "Dvořák", "Αλέξανδρος", "Пётр"];
    const blocks: ReportBlock[] = [
      { type: "heading", level: 2, text: names[0]! },
      { type: "table", columns: [{ label: "Name" }], rows: names.map((name) => ({ cells: [name] })) },
      { type: "narrative", items: [{ kind: "entry", number: "1", text: [{ text: names[3]!, bold: true }, " was born in Kyiv."] }] },
    ];
    const bytes = await reportPdfBytes(doc(blocks, { title: `Family of ${names[2]}` }), options({ fontFamily }), NOW);
    const text = (await pdfText(bytes)).join("\n");
    for (const name of names) expect(text).toContain(name);
    const fonts = await pdfFonts(bytes);
    expect(fonts.length).toBeGreaterThan(0);
    expect(fonts.every((font) => font.embedded)).toBe(true);
    expect(fonts.some((font) => font.name.includes(fontFamily === "serif" ? "NotoSerif" : "Roboto"))).toBe(true);
  });

  it("rejects a build that a newer one cancelled, and makes the newer one", async () => {
    const older = new AbortController();
    const first = reportPdfBytes(doc([people(200)]), options(), NOW, { signal: older.signal });
    older.abort();
    await expect(first).rejects.toThrow(BUILD_CANCELLED);
    const pages = await pdfText(await reportPdfBytes(doc([people(3)]), options(), NOW, { signal: new AbortController().signal }));
    expect(pages).toHaveLength(1);
  });

  it("writes the title and creator into the document information and cuts a long footer, printing it whole at the end", async () => {
    const footer = "Compiled from the parish registers of St Peter, York, and the census returns of 1841 to 1911 by the family";
    const definition = buildReportDocument(doc([people(1)], { footer }), options(), NOW);
    expect(definition.info).toMatchObject({ title: "Descendants of John Hale", creator: "Quorvel" });
    expect(definition.frame?.footer?.left.endsWith("…")).toBe(true);
    expect(definitionTexts(definition.content)).toContain(`Footer: ${footer}`);
  });
});

describe("a bibliography entry", () => {
  it("prints at the text's edge with its following lines hung 22 points in", async () => {
    const long = "Lund, Anders. A very long account of the parish of Bergen, its churches, its farms and its families, with the registers of births, marriages and burials from 1650 to 1900, transcribed and indexed. Bergen: Printed for the author, 1902.";
    const blocks: ReportBlock[] = [{ type: "narrative", style: "notes", items: [{ kind: "paragraph", text: long, style: "notes", indent: 22, hanging: true }] }];
    const bytes = await reportPdfBytes(doc(blocks, { title: "Bibliography" }), options(), NOW);
    const lines = (await pdfFirstPageLines(bytes)).filter((line) => /Lund|parish|registers|indexed|author/.test(line.text) && !line.text.startsWith("Bibliography"));
    expect(lines.length).toBeGreaterThan(1);
    const [first, ...rest] = lines;
    expect(first!.text.startsWith("Lund, Anders.")).toBe(true);
    expect(first!.left).toBeLessThan(120);
    for (const line of rest) expect(line.left - first!.left).toBeCloseTo(22, 0);
  });
});

describe("a cell with a glyph", () => {
  // The shapes a table cell draws, each with the words beside it.
  const shapesBeside = (definition: PdfDefinition) => {
    const found: { shape: string; words: string }[] = [];
    const walk = (node: unknown): void => {
      if (Array.isArray(node)) return node.forEach(walk);
      if (!node || typeof node !== "object") return;
      const columns = (node as { columns?: { canvas?: { type: string }[] }[] }).columns;
      const shape = columns?.[0]?.canvas?.[0]?.type;
      if (shape) found.push({ shape, words: definitionTexts(columns.slice(1)).join(" ") });
      Object.values(node).forEach(walk);
    };
    walk(definition.content);
    return found;
  };

  it("draws the glyph beside its text as well as alone", () => {
    const rows = [{ cells: [{ glyph: "triangle" as const, text: "Urgent" }, "Call the archive"] }, { cells: [{ glyph: "box" as const }, "Write"] }];
    const definition = buildReportDocument(doc([{ type: "table", columns: [{ label: "Priority" }, { label: "Task" }], rows }]), options(), NOW);
    expect(shapesBeside(definition)).toEqual([
      { shape: "polyline", words: expect.stringContaining("Urgent") },
      { shape: "rect", words: "" },
    ]);
  });
});

describe("a numbered narrative entry", () => {
  it("keeps its number on the page of its text's first line wherever the page ends", async () => {
    const life = " was born in York and lived there all her life, a long and quiet life by the river";
    const entry = (number: number): ReportBlock => ({
      type: "narrative",
      items: [{ kind: "entry", number: `${number}.`, text: [{ text: `Person${number} Hale`, bold: true }, `${life.repeat(1 + (number % 4))}.`] }],
    });
    for (const count of [60, 61, 62, 63]) {
      const pages = await pdfText(await reportPdfBytes(doc(Array.from({ length: count }, (_, index) => entry(index + 1))), options({ showFooter: false }), NOW));
      pages.forEach((page, index) => expect(page.trim(), `${count} entries, page ${index + 1}`).not.toMatch(/(^|\n)\d+\.$/));
    }
  });
});
