import { describe, expect, it } from "vitest";
import { buildReport } from "../../../src/reports/reportBuild";
import { reportKind } from "../../../src/reports/reportCatalogue";
import type { ReportDocument, TableBlock } from "../../../src/reports/reportDocument";
import type { ReportData } from "../../../src/reports/reportSnapshot";
import { cellText } from "../../../src/reports/richText";
import { fact, snapshotOf } from "./snapshotFixture";

// John Hale married Mary Ross (cited) and later Jane Lee (divorced); Ann is
// John and Mary's daughter, adopted by John and Jane; Zed Able is living.
function tree(): ReportData {
  const marriage = fact("MARR", "14 FEB 1849", { place: "York", preferred: true });
  const snapshot = snapshotOf(
    [
      { id: 1, given: "John", surname: "Hale", facts: [fact("BIRT", "1820"), fact("DEAT", "1880")] },
      { id: 2, given: "Mary", surname: "Ross", sex: "Female", facts: [fact("BIRT", "1825"), fact("DEAT", "1860")] },
      { id: 3, given: "Jane", surname: "Lee", sex: "Female", facts: [fact("DEAT", "1900")] },
      { id: 4, given: "Ann", surname: "Hale", sex: "Female", facts: [fact("BIRT", "1850"), fact("DEAT", "1930")] },
      { id: 5, given: "Zed", surname: "Able", facts: [fact("BIRT", "1990")] },
      { id: 6, given: "Pat", sex: "Unknown", facts: [fact("DEAT", "1700")] },
    ],
    [
      { id: 10, partners: [2, 1], children: [4], facts: [marriage] },
      { id: 11, partners: [1, 3], children: [4], childNature: "adopted", facts: [fact("MARR", "1862")] },
      { id: 12, partners: [5, null], facts: [fact("MARR", "2015")] },
    ],
  );
  snapshot.couples[1]!.status = "divorced";
  snapshot.citations.push({ fact_id: marriage.id, source: "York register", page: "p. 4", certainty: 2 });
  return snapshot;
}

function build(kind: string, options: object = {}, data: ReportData = tree()): ReportDocument {
  return buildReport({ kind: reportKind(kind)!, data, rootId: null, options: { privatizeLiving: true, ...options }, thisYear: 2026 });
}

const table = (document: ReportDocument) => document.blocks[0] as TableBlock;
const rowTexts = (block: TableBlock) => block.rows.map((row) => row.cells.map((cell) => cellText(cell, " / ")));

describe("list reports", () => {
  it("counts surnames by sex with the years their facts span, and totals them", () => {
    const document = build("surname");
    expect(document.titleRule).toBe(false);
    expect(rowTexts(table(document))).toEqual([
      ["HALE", "2", "1", "1", "0", "1820", "1930"],
      ["LEE", "1", "0", "1", "0", "1900", "1900"],
      ["ROSS", "1", "0", "1", "0", "1825", "1860"],
      ["[no surname]", "1", "0", "0", "1", "1700", "1700"],
      ["Total", "5", "1", "3", "1", "1700", "1930"],
    ]);
    expect(rowTexts(table(build("surname", { sortByCount: false }))).map((row) => row[0])).toEqual(["HALE", "LEE", "ROSS", "[no surname]", "Total"]);
    expect(table(build("surname", { divider: true })).divider).toBe("solid");
  });

  it("lists each person's parents by parent set, fathers first, with the link type", () => {
    const ann = table(build("parentage")).rows.find((row) => row.personId === 4)!;
    expect(ann.cells.map((cell) => cellText(cell))).toEqual(["Hale, Ann", "Hale, John\nRoss, Mary\nHale, John\nLee, Jane", "Biological\nBiological\nAdopted\nAdopted"]);
    const types = ann.cells[2]! as { text: unknown[] };
    expect(types.text.at(-1)).toEqual({ text: "Adopted", bold: true });
  });

  it("lists marriages husband first with their citations, the couple's kind and the masked partner's marriage withheld", () => {
    const document = build("marriage");
    expect(rowTexts(table(document))).toEqual([
      ["Hale, John (1820–1880)", "Lee, Jane (–1900)", "1862 / Spouse - Divorced", ""],
      ["Hale, John (1820–1880)", "Ross, Mary (1825–1860)", "14 Feb 1849[1]", "York"],
      ["Living", "", "", ""],
    ]);
    expect(document.blocks[1]).toMatchObject({ type: "endnotes", notes: [{ number: 1 }] });
    const byDate = rowTexts(table(build("marriage", { sortByDate: true, includeSources: false })));
    expect(byDate.map((row) => row[2])).toEqual(["14 Feb 1849", "1862 / Spouse - Divorced", ""]);
    expect(build("marriage", { includeSources: false }).blocks).toHaveLength(1);
  });

  describe("changes", () => {
    const withChanges = (): ReportData => ({
      ...tree(),
      changes: [
        { timestamp: "2026-12-17T09:15:00Z", action: "edit", label: "Edited John Hale", person_id: 1 },
        { timestamp: "2026-12-18T10:30:00Z", action: "add", label: "Added Zed Able", person_id: 5 },
        { timestamp: "2026-12-18T11:00:00Z", action: "rename_tree", label: "Renamed", person_id: null },
        { timestamp: "2026-11-01T08:00:00Z", action: "import", label: "Imported royal.ged", person_id: null },
      ],
    });

    it("groups the changes in range by UTC day, newest first, and shows labels only with private data and living persons shown", () => {
      const open = build("changes", { changesFrom: "2026-12-01", includePrivate: true, privatizeLiving: false }, withChanges());
      expect(rowTexts(table(open))).toEqual([
        ["Friday, 18 December 2026"],
        ["11:00", "", "Rename_tree", "Renamed"],
        ["10:30", "Zed Able", "Added", "Added Zed Able"],
        ["Thursday, 17 December 2026"],
        ["09:15", "John Hale", "Edited", "Edited John Hale"],
      ]);
    });

    it("withholds every label without private data, and all of a masked person's change", () => {
      const closed = rowTexts(table(build("changes", {}, withChanges())));
      expect(closed.filter((row) => row.length > 1).map((row) => row[3])).toEqual(Array(4).fill("Details withheld by privacy options"));
      expect(closed[2]).toEqual(["", "", "", "Details withheld by privacy options"]);
    });
  });

  it("puts birthdays and anniversaries in their months, a leap day on the 28th in other years", () => {
    const data = snapshotOf(
      [
        { id: 1, given: "Leap", surname: "Day", facts: [fact("BIRT", "29 FEB 1928")] },
        { id: 2, given: "Old", surname: "Day", facts: [fact("BIRT", "28 FEB 1900"), fact("DEAT", "1970")] },
        { id: 3, given: "Vague", surname: "Day", facts: [fact("BIRT", "ABT FEB 1930")] },
      ],
      [{ id: 10, partners: [1, 2], facts: [fact("MARR", "28 FEB 1950")] }],
    );
    const months = build("calendar", { calendarYear: 2026, privatizeLiving: false }, data).blocks;
    expect(months).toHaveLength(12);
    expect(months[1]).toMatchObject({
      title: "February 2026",
      entries: [
        { day: 28, kind: "birth", text: "Leap Day", muted: ", 98 (29 Feb)" },
        { day: 28, kind: "birth", text: "Old Day" },
        { day: 28, kind: "anniversary", text: "Leap Day & Old Day" },
      ],
    });
    const leapYear = build("calendar", { calendarYear: 2028, privatizeLiving: false }, data).blocks[1] as { entries: { day: number }[] };
    expect(leapYear.entries.map((entry) => entry.day)).toEqual([28, 28, 29]);
  });

  it("sums the problems of the data errors report by category and lists them by person", () => {
    const data = snapshotOf([
      { id: 1, given: "Early", surname: "Hale", facts: [fact("BIRT", "1900"), fact("DEAT", "1850")] },
      { id: 2, given: "Solo", surname: "Lee", sex: "Female", facts: [fact("BIRT", "1850"), fact("DEAT", "1900")] },
    ]);
    const blocks = build("dataErrors", { includeClean: true }, data).blocks;
    expect(blocks.map((block) => block.type)).toEqual(["sectionBar", "table", "table", "sectionBar", "table"]);
    expect(blocks[0]).toMatchObject({ text: "Summary", count: "3" });
    expect(rowTexts(blocks[1] as TableBlock)).toEqual([["1", "2", "0", "0", "0", "3"]]);
    expect(blocks[3]).toMatchObject({ text: "Problems by person", count: "2" });
    const byPerson = blocks[4] as TableBlock;
    expect(byPerson.divider).toBe("solid");
    expect(byPerson.rows[2]!.cells[0]).toEqual({ glyph: "square", text: "Dates" });
    expect(rowTexts(build("dataErrors", { includeClean: true, personErrors: false }, data).blocks[4] as TableBlock)).toEqual([
      ["Hale, Early / ·  b. 1900"],
      ["Dates", "Birth date after death date", "b. 1900; d. 1850"],
      ["Lee, Solo / ·  b. 1850"],
      ["No problems found", "", ""],
    ]);
    const clean = build("dataErrors", { personErrors: false, dateErrors: false }, data).blocks;
    expect(clean).toEqual([{ type: "narrative", items: [{ kind: "paragraph", text: [{ text: "No problems found.", muted: true }] }] }]);
  });

  describe("task list", () => {
    const task = (id: number, more: object) => ({ id, text: `Task ${id}`, target: null, priority: 1, due_date: null, complete: false, category: 0, ...more });
    const tasks = [
      task(1, { due_date: "2027-03-05" }),
      task(2, { priority: 3, category: 2, target: { kind: "person", id: 1 } }),
      task(3, { complete: true, due_date: "2026-01-02" }),
      task(4, { target: { kind: "person", id: 5 } }),
      task(5, { category: 10, target: { kind: "place", id: 9 } }),
      task(6, { due_date: "2026-06-01", category: 2 }),
    ];
    const taskList = (options: object) =>
      table(buildReport({ kind: reportKind("tasks")!, data: tree(), rootId: null, options: { privatizeLiving: true, ...options }, tasks, thisYear: 2026 }));

    it("lists the tasks most pressing first, leaving out those of masked persons", () => {
      const list = taskList({});
      expect(list.columns.map((column) => column.label)).toEqual(["", "Task", "Category", "Priority", "Due", "Linked to"]);
      expect(list.divider).toBe("solid");
      expect(rowTexts(list)).toEqual([
        ["☐", "Task 2", "Category 2", "Urgent", "", "John Hale"],
        ["☑", "Task 3", "", "Normal", "02 Jan 2026", "General task"],
        ["☐", "Task 6", "Category 2", "Normal", "01 Jun 2026", "General task"],
        ["☐", "Task 1", "", "Normal", "05 Mar 2027", "General task"],
        ["☐", "Task 5", "Category 10", "Normal", "", "Place #9"],
      ]);
      expect(list.rows[1]!.muted).toBe(true);
      expect(list.rows[0]!.cells[3]).toEqual({ glyph: "triangle", text: "Urgent" });
    });

    it("groups by category in natural order with no category last, and by linked record without that column", () => {
      const byCategory = rowTexts(taskList({ taskGroup: "category", completed: false, dueDate: false }));
      expect(byCategory.filter((row) => row.length === 1)).toEqual([["Category 2 / ·  2"], ["Category 10 / ·  1"], ["No category / ·  1"]]);
      const byRecord = taskList({ taskGroup: "person", completed: false });
      expect(byRecord.columns.map((column) => column.label)).not.toContain("Linked to");
      expect(rowTexts(byRecord).filter((row) => row.length === 1)).toEqual([["John Hale / ·  1"], ["Place #9 / ·  1"], ["General task / ·  2"]]);
    });
  });

  it("lists the places of the report's facts with their events, or who was there how often", () => {
    const data = snapshotOf(
      [
        { id: 1, given: "Ann", surname: "Hale", facts: [fact("BIRT", "1850", { place: "Leeds, England" }), fact("RESI", "1870", { place: "Leeds, England", description: "mill" })] },
        { id: 2, given: "Bob", surname: "Hale", facts: [fact("BIRT", "1840", { place: " Albany, New York, USA " }), fact("DEAT", "1900")] },
      ],
      [{ id: 10, partners: [1, 2], facts: [fact("MARR", "1869", { place: "Leeds, England" })] }],
    );
    const full = table(build("placeUsage", { privatizeLiving: false }, data));
    expect(rowTexts(full)).toEqual([
      ["Albany, New York, USA"],
      ["1840", "Birth", "Bob Hale", ""],
      ["Leeds, England"],
      ["1850", "Birth", "Ann Hale", ""],
      ["1869", "Marriage", "Ann Hale and Bob Hale", ""],
      ["1870", "Residence", "Ann Hale", "mill"],
    ]);
    const short = table(build("placeUsage", { privatizeLiving: false, showFacts: false, sortByCountry: true }, data));
    expect(short.columns.map((column) => column.label)).toEqual(["Person / couple", "Events"]);
    expect(rowTexts(short)).toEqual([["Leeds, England"], ["Ann Hale", "2"], ["Ann Hale and Bob Hale", "1"], ["Albany, New York, USA"], ["Bob Hale", "1"]]);
  });

  it("splits facts into documented ones with their rated citations and undocumented ones to tick off", () => {
    const data = tree();
    const documented = build("documented", {}, data).blocks;
    expect(documented.map((block) => block.type)).toEqual(["heading", "factGrid", "heading", "factGrid"]);
    expect(documented[0]).toMatchObject({ level: 2, text: "Hale, John", sub: "(1820–1880)" });
    expect(documented[1]).toMatchObject({
      rows: [{ fact: "Marriage", date: "14 Feb 1849", age: "age ~29", place: "York", description: "with Mary Ross", noteStars: [3] }],
    });
    const note = (documented[1] as { rows: { notes: unknown[] }[] }).rows[0]!.notes[0];
    expect(note).toEqual([{ text: "1", muted: true }, "   ", { text: "York register", italics: true }, ", p. 4", "."]);
    const undocumented = build("undocumented", {}, data).blocks;
    const ann = undocumented.findIndex((block) => block.type === "heading" && block.text === "Hale, Ann");
    expect(undocumented[ann + 1]).toMatchObject({ checkbox: true, rows: [{ fact: "Birth", checked: false }, { fact: "Death", age: "age ~80" }] });
    expect(undocumented.some((block) => block.type === "heading" && block.text === "Living")).toBe(false);
    expect(build("documented", { preferredOnly: true }, snapshotOf([{ id: 1, given: "A", facts: [fact("BIRT", "1900")] }])).blocks).toEqual([]);
  });

  it("finds persons identical in name, sex, birth and death, and facts recorded twice, for review", () => {
    const twin = () => [fact("BIRT", "1 MAY 1850", { place: "Leeds" }), fact("DEAT", "1900")];
    const data = snapshotOf([
      { id: 1, given: "Ann", surname: "Hale", sex: "Female", facts: twin() },
      { id: 2, given: "Ann", surname: "Hale", sex: "Female", facts: twin() },
      { id: 3, given: "Ann", surname: "Hale", sex: "Male", facts: twin() },
      { id: 4, given: "Bob", surname: "Ross", facts: [fact("RESI", "1880", { place: "York" }), fact("RESI", "1880", { place: "York" }), fact("DEAT", "1890")] },
    ]);
    const blocks = build("duplicates", {}, data).blocks;
    expect(blocks.map((block) => (block.type === "sectionBar" ? block.text : block.type))).toEqual(["Duplicate individuals", "table", "Duplicate facts", "table"]);
    expect(blocks[0]).toMatchObject({ hint: "Review only: nothing is merged or deleted" });
    expect(rowTexts(blocks[1] as TableBlock)).toEqual([
      ["Set 1: Ann Hale / 2 records"],
      ["#1", "Hale, Ann", "Female", "01 May 1850 / Leeds", "1900"],
      ["#2", "Hale, Ann", "Female", "01 May 1850 / Leeds", "1900"],
    ]);
    const [first, second] = data.people[3]!.facts;
    expect(rowTexts(blocks[3] as TableBlock)).toEqual([["Bob Ross"], ["Residence", `#${first!.id}`, `#${second!.id}`, "1880 / York", ""]]);
    const none = build("duplicates", {}, snapshotOf([{ id: 1, given: "Solo", facts: [fact("DEAT", "1900")] }])).blocks;
    expect(none).toHaveLength(1);
    expect(none[0]).toMatchObject({ type: "table", rows: [] });
  });

  describe("custom report", () => {
    const occupations = () => {
      const data = snapshotOf([
        { id: 1, given: "Ann", surname: "Hale", facts: [fact("BIRT", "1850"), fact("OCCU", "1880", { name: "Occupation", description: "weaver" })] },
        { id: 2, given: "Bob", surname: "Ross", facts: [fact("DEAT", "1890"), fact("OCCU", null, { name: "Occupation", place: "York" })] },
      ]);
      data.citations.push({ fact_id: data.people[1]!.facts[1]!.id, source: "Census", page: null, certainty: 1 });
      return data;
    };

    it("gives one fact type a single table, its citations marked on the place", () => {
      const document = build("custom", { factTags: " occu " }, occupations());
      expect(document.subtitle).toBe("Occupation");
      const block = table(document);
      expect(block.columns.map((column) => [column.label, column.width])).toEqual([
        ["Name", "1.2fr"],
        ["Date", "110px"],
        ["Place", "1.6fr"],
        ["Description", "1fr"],
      ]);
      expect(rowTexts(block)).toEqual([
        ["Hale, Ann", "1880", "", "weaver"],
        ["Ross, Bob", "", "York[1]", ""],
      ]);
      expect(document.blocks.at(-1)).toMatchObject({ type: "endnotes" });
    });

    it("gives several fact types a section per person with ages, shared facts described with the partner", () => {
      const data = tree();
      const document = build("custom", { includeSources: false }, data);
      expect(document.subtitle).toBe("Birth, Marriage, Death");
      const john = document.blocks.findIndex((block) => block.type === "heading" && block.text === "Hale, John");
      expect(document.blocks[john + 1]).toMatchObject({
        type: "factGrid",
        rows: [
          { fact: "Birth", date: "1820", age: "" },
          { fact: "Marriage", date: "14 Feb 1849", age: "age ~29", description: "with Mary Ross" },
          { fact: "Marriage", date: "1862", description: "with Jane Lee" },
          { fact: "Death", date: "1880", age: "age ~60" },
        ],
      });
      expect(build("custom", { factTags: "" }, data).subtitle).toBe("All facts");
    });
  });

  it("shows the ordinances in a summary by letter and in detail for persons who have any", () => {
    const data = snapshotOf(
      [
        { id: 1, given: "Ann", surname: "Hale", sex: "Female", facts: [fact("BIRT", "1850"), fact("DEAT", "1900"), fact("BAPL", "1860", { place: "Salt Lake" }), fact("ENDL", null, { status: "COMPLETED" }), fact("WAC", null)] },
        { id: 2, given: "Bob", surname: "Ross", facts: [fact("DEAT", "1890")] },
      ],
      [{ id: 10, partners: [2, 1], facts: [fact("SLGS", "1870", { status: "DNS" })] }],
    );
    const summary = build("ldsSummary", {}, data);
    expect(table(summary).columns.map((column) => column.label)).toEqual(["Name", "Life span", "Spouse", "B", "C", "I", "E", "P", "S"]);
    expect(rowTexts(table(summary))).toEqual([
      ["Hale, Ann", "1850–1900", "Ross, Bob", "1860", "", "Recorded", "COMPLETED", "", "DNS"],
      ["Ross, Bob", "–1890", "Hale, Ann", "", "", "", "", "", "DNS"],
    ]);
    expect(summary.blocks[1]).toMatchObject({ type: "narrative" });
    const detailed = table(build("ldsOrdinances", {}, data));
    expect(detailed.divider).toBe("solid");
    expect(rowTexts(detailed)[0]).toEqual(["Hale, Ann / (1850–1900)", "1860\nSalt Lake", "", "Recorded", "COMPLETED", "", "1870\nDNS · to Bob Ross"]);
  });

  describe("source reports", () => {
    const withSources = (): ReportData => {
      const data = tree();
      const marriage = data.couples[0]!.facts[0]!;
      return {
        ...data,
        sources: [
          { id: 1, title: "York register", bibliography: "York Minster. York register. 1849.", category: "church", repository: "Borthwick", links: [{ kind: "fact", id: marriage.id, citation_id: 5, page: "p. 4" }, { kind: "person", id: 4, citation_id: 6 }] },
          { id: 2, title: "Census", bibliography: "*1851 Census*, England.", category: "census", links: [{ kind: "person", id: 1, citation_id: 7 }] },
          { id: 3, title: "A family bible", bibliography: "", category: "", links: [] },
          { id: 4, title: "Zed's diary", category: "oral-history", links: [{ kind: "person", id: 5, citation_id: 8 }] },
        ],
      };
    };

    it("sets the title or the starred part of a bibliography in italics", () => {
      const entries = (options: object) => (build("bibliography", options, withSources()).blocks as { type: string; text?: string; items?: { text: unknown }[] }[]);
      const alphabetical = entries({})[0]!.items!.map((item) => item.text);
      expect(alphabetical).toEqual([
        [{ text: "1851 Census", italics: true }, ", England."],
        [{ text: "A family bible", italics: true }],
        ["York Minster. ", { text: "York register", italics: true }, ". 1849."],
      ]);
      const byCategory = entries({ bibliographyStyle: "category" }).filter((block) => block.type === "sectionBar").map((block) => block.text);
      expect(byCategory).toEqual(["Census Records", "Church Records", "Other Sources"]);
    });

    it("lists what each visible source is cited for, sorted by owner, and the sources cited for nothing", () => {
      const blocks = build("sourceUsage", {}, withSources()).blocks;
      expect(blocks.map((block) => block.type)).toEqual(["narrative", "narrative", "table", "narrative", "table"]);
      expect(blocks[0]).toMatchObject({ items: [{ number: "1." }, { kind: "paragraph", text: [{ text: "Not cited", italics: true, muted: true }] }] });
      expect(blocks[3]).toMatchObject({ items: [{ number: "3." }, { text: [{ text: "Repository", muted: true }, "  ", "Borthwick"] }, { kind: "label", text: "Used by" }] });
      expect(rowTexts(blocks[4] as TableBlock)).toEqual([
        ["Ann Hale", "", "", ""],
        ["Mary Ross and John Hale", "Marriage", "14 Feb 1849", "p. 4"],
      ]);
    });
  });

  describe("media reports", () => {
    const withMedia = (): ReportData => ({
      ...tree(),
      media: [
        { id: 1, guid: "g1", file_name: "media/john.jpg", caption: "John at the mill", description: "Leeds", date_text: "1870", private: false, links: [{ kind: "person", id: 1 }] },
        { id: 2, guid: "g2", file_name: `media/${"a".repeat(40)}-letter-${"b".repeat(20)}.pdf`, caption: null, private: false, links: [] },
        { id: 3, guid: "g3", file_name: "media/zed.png", caption: "Zed", private: false, links: [{ kind: "person", id: 5 }] },
        { id: 4, guid: "g4", file_name: "media/ann.png", caption: "Ann", private: false, links: [{ kind: "person", id: 4 }, { kind: "relationship", id: 10 }] },
      ],
    });

    it("lists linked media by title, then the unlinked ones under their own group row", () => {
      const usage = table(build("mediaUsage", { privatizeLiving: false }, withMedia()));
      expect(rowTexts(usage)).toEqual([
        ["", "Ann", "Ann Hale\nMary Ross & John Hale", "", "media/ann.png"],
        ["", "John at the mill / Leeds", "John Hale", "1870", "media/john.jpg"],
        ["", "Zed", "Zed Able", "", "media/zed.png"],
        ["Unlinked media / ·  1"],
        ["", `media/${"a".repeat(40)}-letter-${"b".repeat(20)}.pdf`, "", "", `media/${"a".repeat(18)}…${"b".repeat(19)}.pdf`],
      ]);
      expect(usage.rows[0]!.cells[0]).toEqual({ picture: { id: 4, guid: "g4" } });
      expect(rowTexts(table(build("mediaUsage", {}, withMedia()))).map((row) => row[1])).toEqual(["Ann", "John at the mill / Leeds"]);
    });

    it("makes an album of the primary person's pictures with the life events in a strip", () => {
      const album = buildReport({ kind: reportKind("photoAlbum")!, data: withMedia(), rootId: 1, options: { albumPerRow: "2" }, thisYear: 2026 }).blocks;
      expect(album).toEqual([
        {
          type: "photoGrid",
          personId: 1,
          perRow: 2,
          heading: ["John Hale", " ", { text: "(1820–1880)", muted: true }],
          strip: "b. 1820  ·  m. 14 Feb 1849 in York  ·  d. 1880",
          items: [{ picture: { id: 1, guid: "g1" }, caption: "John at the mill", date: "1870" }],
        },
      ]);
    });

    it("describes one media item with the records it is used by", () => {
      const blocks = build("mediaItem", { mediaId: 4 }, withMedia()).blocks;
      expect(blocks.map((block) => block.type)).toEqual(["photoGrid", "labelGrid", "sectionBar", "table"]);
      expect(blocks[1]).toMatchObject({ rows: [{ label: "Caption", value: "Ann" }, { label: "File", value: "media/ann.png" }, { label: "Type", value: "PNG" }] });
      expect(blocks[2]).toMatchObject({ text: "Used by", count: "2" });
      expect(rowTexts(blocks[3] as TableBlock)).toEqual([["Ann Hale", "Person"], ["Mary Ross & John Hale", "Relationship"]]);
      const unused = build("mediaItem", { mediaId: 2, privatizeLiving: false }, withMedia()).blocks;
      expect(unused[0]).toMatchObject({ type: "heading", level: 2 });
      expect(unused.at(-1)).toMatchObject({ type: "narrative" });
    });
  });

  it("gathers the notes under their person, couple or record, leaving out private and masked ones", () => {
    const data = tree();
    const birth = data.people[0]!.facts[0]!;
    const note = (id: number, target: { kind: string; id: number }, text: string, more: object = {}) => ({ id, target, category: "", text, private: false, format: "plain", ...more });
    const blocks = build("notes", {}, {
      ...data,
      notes: [
        note(1, { kind: "relationship", id: 10 }, "Banns read thrice."),
        note(2, { kind: "fact", id: birth.id }, "Born at the mill."),
        note(3, { kind: "person", id: 1 }, "Check the census.", { category: "research" }),
        note(4, { kind: "person", id: 1 }, "A secret.", { private: true }),
        note(5, { kind: "person", id: 5 }, "Lives in Leeds."),
      ],
      record_notes: [
        { id: 1, target_kind: "master_source", target_id: 1, label: "York register", text: "Indexed.", private: false, record_private: false },
        { id: 2, target_kind: "citation", target_id: 2, label: "Census", text: "Hidden.", private: true, record_private: false },
      ],
    }).blocks;
    const texts = blocks.map((block) =>
      block.type === "heading" ? `# ${block.text}` : block.type === "narrative" ? block.items.map((item) => ("text" in item ? String(item.text) : "")).join(" | ") : block.type,
    );
    expect(texts).toEqual([
      "# John Hale",
      "Fact note — Birth 1820 | Born at the mill. | Research note | Check the census.",
      "# Mary Ross & John Hale",
      "Relationship note | Banns read thrice.",
      "# Source: York register",
      "Indexed.",
    ]);
  });

  it("prints the text of notes other programs wrote as HTML in the Notes Report", () => {
    const data = tree();
    const html = '<p style="margin:0">&nbsp;Baptised at <b>St.&nbsp;Mary&#39;s</b>,<br/>York</p>\n<p>Birthdate: 860</p>';
    const note = { id: 1, target: { kind: "person", id: 1 }, category: "", text: html, private: false, format: "plain" };
    const blocks = build("notes", {}, { ...data, notes: [note] }).blocks;
    const items = blocks.flatMap((block) => (block.type === "narrative" ? block.items.map((item) => ("text" in item ? String(item.text) : "")) : []));
    expect(items).toEqual(["Person note", "Baptised at St. Mary's,\nYork", "Birthdate: 860"]);
  });
});
