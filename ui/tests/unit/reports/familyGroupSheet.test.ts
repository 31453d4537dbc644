import { describe, expect, it } from "vitest";
import { buildReport } from "../../../src/reports/reportBuild";
import { reportKind } from "../../../src/reports/reportCatalogue";
import type { FormBlock, FormSection, NarrativeBlock } from "../../../src/reports/reportDocument";
import type { ReportData } from "../../../src/reports/reportSnapshot";
import { plainText } from "../../../src/reports/richText";
import { fact, snapshotOf } from "./snapshotFixture";

// Tom Hale married Eve Ward, John's mother, who was cremated; by Sue Ross,
// counted as living for want of any date, he had Mary.
function tree() {
  return snapshotOf(
    [
      { id: 1, given: "Tom", surname: "Hale", facts: [fact("BIRT", "1790"), fact("DEAT", "1850"), fact("OCCU", "1820", { description: "miller" })] },
      { id: 2, given: "Eve", surname: "Ward", sex: "Female", facts: [fact("BIRT", "1795"), fact("CREM", "1860")] },
      { id: 3, given: "Sue", surname: "Ross", sex: "Female" },
      { id: 4, given: "John", surname: "Hale", facts: [fact("BIRT", "1820"), fact("DEAT", "1880")] },
      { id: 5, given: "Mary", surname: "Ross", sex: "Female", facts: [fact("BIRT", "1825"), fact("DEAT", "1860")] },
    ],
    [
      { id: 30, partners: [1, 2], children: [4], facts: [fact("MARR", "1818", { place: "York" })] },
      { id: 31, partners: [1, 3], children: [5] },
    ],
  );
}

const sheet = (rootId: number, options: object = {}) =>
  buildReport({ kind: reportKind("family")!, data: tree(), rootId, options: { privatizeLiving: true, ...options }, thisYear: 2026 });

const outline = (section: FormSection) =>
  section.kind === "person"
    ? `${section.role}${section.number ? ` ${section.number}` : ""}: ${plainText(section.name)} | ${section.rows.map((row) => `${row.label}=${[row.date, row.place, plainText(row.value)].filter(Boolean).join(" ")}`).join("; ")}`
    : section.kind === "bar"
      ? `[${section.text}]`
      : section.label;

describe("family group sheet", () => {
  it("shows both partners, the children, the blank children and the other couple's children", () => {
    const document = sheet(1, { fgsExtraChildren: 2, fgsCompact: true });
    expect(document.subtitle).toBe("Tom Hale and Eve Ward");
    expect((document.blocks[0] as FormBlock).sections.map(outline)).toEqual([
      "Husband: Tom Hale | Born=1790; Died=1850; Married=1818 York; Father=; Mother=; Other spouse=Living",
      "Wife: Eve Ward | Born=1795; Died=; Cremated=1860; Father=; Mother=",
      "[Children]",
      "Child 1: John Hale | Born=1820; Died=1880; Spouse=; Married=",
      "Child 2:  | Born=; Died=; Buried=; Spouse=; Married=",
      "Child 3:  | Born=; Died=; Buried=; Spouse=; Married=",
      "[Children of Tom Hale and Living]",
      "Child 4: Mary Ross | Born=1825; Died=1860; Spouse=; Married=",
    ]);
  });

  it("keeps a picture column only when some person of the sheet has a photo", () => {
    const form = (data: ReportData) =>
      buildReport({ kind: reportKind("family")!, data, rootId: 1, options: { includePictures: true }, thisYear: 2026 }).blocks[0] as FormBlock;
    expect(form(tree()).photoColumn).toBe(false);
    const media = [{ id: 1, file_name: "tom.jpg", caption: null, private: false, links: [{ kind: "person", id: 1 }] }];
    const withPhoto = form({ ...tree(), media });
    expect(withPhoto.photoColumn).toBe(true);
    expect(withPhoto.sections.find((section) => section.kind === "person" && section.photo)).toMatchObject({ role: "Husband" });
  });

  it("adds every other fact with its description and keeps the empty rows outside the compact form", () => {
    const [husband] = (sheet(4, { fgsAllFacts: true, fgsExtraChildren: 0 }).blocks[0] as FormBlock).sections;
    expect(outline(husband!)).toBe("Husband: John Hale | Born=1820; Christened=; Died=1880; Buried=; Married=; Father=Tom Hale; Mother=Eve Ward");
    const [tom] = (sheet(1, { fgsAllFacts: true }).blocks[0] as FormBlock).sections;
    expect(outline(tom!)).toContain("OCCU=1820 miller");
  });
});

describe("family group sheet notes", () => {
  it("groups the notes by partner, child and family, leaving private ones out", () => {
    const data: ReportData = tree();
    data.people[0]!.notes = [{ id: 1, text: "Ran the mill." }];
    data.people[3]!.notes = [{ id: 2, text: "Emigrated.", private: true }];
    data.notes = [
      { id: 3, target: { kind: "relationship", id: 30 }, category: "", text: "Married by banns.", private: false, format: "" },
      { id: 4, target: { kind: "relationship", id: 31 }, category: "", text: "Another family.", private: false, format: "" },
    ];
    const document = buildReport({ kind: reportKind("family")!, data, rootId: 1, options: { includeNotes: true }, thisYear: 2026 });
    const notes = document.blocks.at(-1) as NarrativeBlock;
    expect(notes.items.map((item) => (item.kind === "label" ? item.text : item.kind === "paragraph" ? plainText(item.text) : item.kind))).toEqual([
      "Husband: Tom Hale",
      "Ran the mill.",
      "Family: Tom Hale and Eve Ward",
      "Married by banns.",
    ]);
  });
});
