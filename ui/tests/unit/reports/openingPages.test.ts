import { beforeAll, describe, expect, it } from "vitest";
import { encodedReportPdfBytes } from "../../../src/pdf/reportPdf";
import { encodePrintedDocument } from "../../../src/pdf/reportDefinition";
import { openingPart, OPENING_ITEMS } from "../../../src/reports/openingPages";
import type { ReportBlock, ReportDocument } from "../../../src/reports/reportDocument";
import { defaultReportOptions } from "../../../src/reports/reportOptions";
import { pdfText, serveFontFiles } from "../pdf/pdfFiles";

beforeAll(() => serveFontFiles());

const table = (count: number, from = 1): ReportBlock => ({
  type: "table",
  columns: [{ label: "Name", width: "60%" }, { label: "Born" }],
  rows: Array.from({ length: count }, (_, index) => ({ cells: [`Person ${from + index}`, `${1800 + index}`] })),
});
const heading: ReportBlock = { type: "heading", level: 2, text: "Children" };
const index: ReportBlock = { type: "nameIndex", groups: [{ heading: "Hale", entries: [{ name: "Ann", span: "", refs: ["p-1"], personId: 1 }] }] };
const narrative = (count: number): ReportBlock => ({ type: "narrative", items: Array.from({ length: count }, (_, at) => ({ kind: "paragraph", text: `Line ${at + 1}` })) });

const doc = (blocks: ReportBlock[], extra: Partial<ReportDocument> = {}) => ({ title: "Kinship of Ann Hale", titleRule: true, rootTitle: false, blocks, ...extra });

// What each block of the opening holds: its kind and its number of members.
const shape = (blocks: ReportBlock[]) =>
  blocks.map((block) => {
    if (block.type === "table") return `table ${block.rows.length}`;
    if (block.type === "narrative") return `narrative ${block.items.length}`;
    return block.type;
  });

describe("the opening of a long report", () => {
  it.each([
    { name: "a document no longer than an opening has none", blocks: [table(OPENING_ITEMS)], opening: null },
    { name: "a long table is cut to the opening's rows", blocks: [table(5000)], opening: [`table ${OPENING_ITEMS}`] },
    { name: "blocks before the cut count against it", blocks: [heading, table(20), heading, table(900)], opening: ["heading", "table 20", "heading", `table ${OPENING_ITEMS - 22}`] },
    { name: "a cut narrative keeps its first entries", blocks: [narrative(400)], opening: [`narrative ${OPENING_ITEMS}`] },
    { name: "the name index, which needs the whole document's pages, is left out", blocks: [table(30), index], opening: ["table 30"] },
    { name: "a block that begins just as the opening ends keeps one member", blocks: [table(OPENING_ITEMS), table(50)], opening: [`table ${OPENING_ITEMS}`, "table 1"] },
  ])("$name", ({ blocks, opening }) => {
    const made = openingPart(doc(blocks));
    expect(made && shape(made.blocks)).toEqual(opening);
  });

  it("gives a document shown as a message no opening", () => {
    expect(openingPart(doc([table(5000)], { message: "Select a person." }))).toBeNull();
  });

  it("lays out as the first pages of the whole, naming no page count", async () => {
    const whole = doc([table(2000)]);
    const options = defaultReportOptions(2026);
    const now = new Date("2026-03-05T14:07:09Z");
    const [wholePages, openingPages] = await Promise.all([
      encodedReportPdfBytes(encodePrintedDocument(whole), [], options, now).then(pdfText),
      encodedReportPdfBytes(encodePrintedDocument(openingPart(whole)!), [], options, now, { opening: true }).then(pdfText),
    ]);
    expect(openingPages.length).toBeGreaterThan(2);
    expect(openingPages.length).toBeLessThan(wholePages.length);
    // Every page but the last, which the rest of the document may still fill, is the whole document's page but for its count.
    openingPages.slice(0, -1).forEach((page, at) => {
      expect(page).toContain(`Page ${at + 1} of …`);
      expect(page.replace(" of …", ` of ${wholePages.length}`)).toBe(wholePages[at]);
    });
  });
});
