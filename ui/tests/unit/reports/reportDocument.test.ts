import { describe, expect, it } from "vitest";
import { reportCsv } from "../../../src/reports/reportCsv";
import { prepareReportDataset } from "../../../src/reports/reportDataset";
import { blockAnchors, blockItemCount, blockPictures, blockTexts, documentItemCount, type ReportBlock } from "../../../src/reports/reportDocument";
import { NameIndex, personHeading } from "../../../src/reports/reportNameIndex";
import { footerLine, reportTitle } from "../../../src/reports/reportTitle";
import { italic } from "../../../src/reports/richText";
import { numberRanges, SourceEndnotes } from "../../../src/reports/sourceEndnotes";
import { fact, snapshotOf } from "./snapshotFixture";

const photo = { id: 7, guid: "g7", caption: "At home" };

// One block of each kind that counts, shows pictures or defines anchors.
const BLOCKS: [ReportBlock, number, number[], string[], string][] = [
  [
    {
      type: "table",
      heading: "Births",
      columns: [{ label: "Name:" }, { label: "Place" }],
      rows: [
        { cells: ["Hale"], group: true },
        { cells: [{ text: "John, Jr", sub: "1830" }, { picture: { id: 3, guid: "g3" } }], details: [{ label: "Note", text: 'said "hi"' }] },
      ],
    },
    1,
    [3],
    [],
    'Births\nName,Place\nHale\n"John, Jr; 1830",\n,"Note said ""hi"""\n',
  ],
  [{ type: "heading", level: 2, text: "John Hale", sub: "(1830–1890)", id: "p-2" }, 0, [], ["p-2"], "John Hale (1830–1890)\n"],
  [{ type: "labelGrid", rows: [{ label: "Born", value: "1830" }], photo }, 1, [7], [], "Born,1830\n,At home\n"],
  [
    { type: "factGrid", rows: [{ fact: "Birth", date: "1830", place: "Leeds", notes: ["Baptised"], noteStars: [2] }] },
    1,
    [],
    [],
    "Fact,Date,Age,Place\nBirth,1830,,Leeds\n,Baptised,★★\n",
  ],
  [
    {
      type: "form",
      sections: [
        { kind: "person", role: "Husband", number: "1", sex: "M", name: "John Hale", rows: [{ label: "Born", date: "1830", place: "Leeds" }], id: "p-2", photo },
        { kind: "bar", text: "Children", hint: "2" },
      ],
    },
    1,
    [7],
    ["p-2"],
    "1 M,Husband,John Hale\n,Born,1830,Leeds\nChildren,2\n",
  ],
  [
    {
      type: "narrative",
      items: [
        { kind: "generation", text: "First Generation" },
        { kind: "entry", number: "1.", text: "John Hale was born.", id: "p-2" },
        { kind: "childList", intro: "Children:", children: [{ marker: "+", number: "2", roman: "i", name: "Ann", text: "b. 1860", id: "p-4" }] },
      ],
    },
    2,
    [],
    ["p-2", "p-4"],
    "First Generation\n1.,John Hale was born.\n,Children:\n+2,i.,Ann b. 1860\n",
  ],
  [
    { type: "outlineTree", lines: [{ depth: 0, name: "John", number: "1", span: "(1830–1890)", id: "p-2" }, { depth: 1, name: "Mary", spouse: true }] },
    2,
    [],
    ["p-2"],
    "1,John (1830–1890)\n..+,Mary\n",
  ],
  [{ type: "calendarMonth", title: "March", year: 1900, month: 2, entries: [{ day: 9, kind: "birth", text: "Ann" }, { day: 2, kind: "birth", text: "Tom" }] }, 2, [], [], "March\n2,Tom\n9,Ann\n"],
  [{ type: "photoGrid", heading: "Photos", id: "ph-1", items: [{ picture: photo, caption: "Home", date: "1900" }] }, 1, [7], ["ph-1"], "Photos\nHome,1900\n"],
];

describe("the report document", () => {
  it.each(BLOCKS.map((entry) => [entry[0].type, ...entry] as const))("counts, pictures, anchors and CSV of a %s block", (_type, block, count, pictures, anchors, csv) => {
    expect(blockItemCount(block)).toBe(count);
    expect(blockPictures(block).map((picture) => picture.id)).toEqual(pictures);
    expect(blockAnchors(block)).toEqual(anchors);
    expect(reportCsv({ blocks: [block] })).toBe(csv);
  });

  it("sums the items of every block and separates blocks by an empty line in CSV", () => {
    const blocks = BLOCKS.map((entry) => entry[0]);
    expect(documentItemCount({ blocks })).toBe(11);
    expect(reportCsv({ blocks: [blocks[1]!, blocks[2]!] })).toBe("John Hale (1830–1890)\n\nBorn,1830\n,At home\n");
  });

  it("lists the texts a reader sees, in reading order", () => {
    expect(blockTexts(BLOCKS[0]![0])).toEqual(["Births", "Name:", "Place", "Hale", "John, Jr\n1830", "Note", 'said "hi"']);
    expect(blockTexts({ type: "endnotes", notes: [{ number: 1, text: [italic("Census"), "."] }] })).toEqual(["Sources", "Census."]);
  });
});

describe("the common report rules", () => {
  it("numbers each source and page once and writes runs of citations as ranges", () => {
    const notes = new SourceEndnotes();
    const census = { source: " Census ", page: "p. 4" };
    expect(notes.superscript([census, { source: "Census", page: "p. 4 " }])).toEqual({ text: "1", sup: true });
    for (const source of ["B", "C", "D"]) notes.numberOf({ source, page: null });
    expect(notes.superscript([{ source: "D", page: null }, census, { source: "B", page: null }, { source: "C", page: null }])?.text).toBe("1–4");
    expect(numberRanges([5, 1, 2, 3])).toBe("1–3,5");
    expect(numberRanges([1, 2, 4])).toBe("1,2,4");
    expect(notes.numberOf({ source: "", page: "" })).toBe(5);
    expect(notes.block()?.notes.slice(0, 2)).toEqual([
      { number: 1, text: [italic("Census"), ", p. 4."] },
      { number: 2, text: [italic("B"), "."] },
    ]);
    expect(notes.block()?.notes[4]).toEqual({ number: 5, text: [italic("[no source title]"), "."] });
    expect(new SourceEndnotes().block()).toBeNull();
  });

  const snapshot = () =>
    snapshotOf([
      { id: 1, given: "John", surname: "Hale", facts: [fact("BIRT", "1830"), fact("DEAT", "1890")] },
      { id: 2, given: "Abel", surname: "Hale", facts: [fact("BIRT", "1820"), fact("DEAT", "1880")] },
      { id: 3, given: "Mona", facts: [fact("BIRT", "1800"), fact("DEAT", "1850")] },
      { id: 4, given: "Tom", surname: "Hale", facts: [fact("BIRT", "1990")] },
    ]);
  const dataset = () => prepareReportDataset(snapshot(), null, { includePrivate: true, privatizeLiving: true }, 2026);

  it("gives every appearance its anchor and indexes the names by surname", () => {
    const data = dataset();
    const index = new NameIndex();
    const [john, abel, mona, tom] = [1, 2, 3, 4].map((id) => data.people.get(id)!);
    expect([index.anchor(john!), index.anchor(mona!), index.anchor(john!), index.anchor(abel!), index.anchor(john!), index.anchor(tom!)]).toEqual(
      ["p-1", "p-3", "p-1-2", "p-2", "p-1-3", null],
    );
    expect(index.block()).toEqual({
      type: "nameIndex",
      title: "Index of Names",
      groups: [
        {
          heading: "Hale",
          entries: [
            { name: "Abel", span: "(1820–1880)", refs: ["p-2"], personId: 2 },
            { name: "John", span: "(1830–1890)", refs: ["p-1", "p-1-2", "p-1-3"], personId: 1 },
          ],
        },
        { heading: "[no surname]", entries: [{ name: "Mona", span: "(1800–1850)", refs: ["p-3"], personId: 3 }] },
      ],
    });
    expect(personHeading(john!, { pageBreak: true })).toEqual({
      type: "heading", level: 2, text: "John Hale", sub: "(1830–1890)", personId: 1, id: "p-1", pageBreak: true,
    });
  });

  interface TitleCase {
    rootId: number | null;
    title?: string;
    footer?: string;
    previous?: number;
  }

  it.each<[string, TitleCase, object]>([
    ["the default title names the primary person", { rootId: 1 }, { title: "Family Report for John Hale", rootTitle: true }],
    ["a report without its primary person asks for one", { rootId: null }, { title: "Family Report", message: "Select a person to use as the root." }],
    ["a custom title for the earlier primary person follows the new one", { rootId: 1, title: " Family Report for Hale, Abel ", previous: 2 }, { title: "Family Report for John Hale", rootTitle: true }],
    ["a custom title keeps its own words and masks the living", { rootId: 1, title: "Notes on Tom Hale", footer: "For Tom Hale" }, { title: "Notes on Living", footer: "For Living", rootTitle: false }],
  ])("%s", (_name, input, expected) => {
    const data = dataset();
    const previous = snapshot().people.find((person) => person.id === input.previous) ?? null;
    const result = reportTitle({ label: "Family Report", needsRoot: true, dataset: data, rootId: input.rootId, title: input.title, footer: input.footer, previousRoot: previous });
    expect(result).toMatchObject(expected);
  });

  it("writes the footer's print date and time in the English long form", () => {
    const moment = new Date(2026, 11, 18, 9, 5, 7);
    expect(footerLine({ showFooter: true, footer: "Hale family", printDate: true, printTime: true }, moment)).toEqual({
      left: "Hale family",
      right: "Friday, December 18, 2026 9:05:07 AM",
    });
    expect(footerLine({ showFooter: false, printDate: true, printTime: true }, moment)).toBeNull();
  });
});
