import { describe, expect, it } from "vitest";
import { REPORT_CATALOGUE } from "../../../src/reports/reportCatalogue";
import {
  CATEGORIES,
  PUBLICATION_CATALOGUE,
  firstSentence,
  importedParts,
  mapImportedPublication,
  matchText,
  type ImportedPublication,
} from "../../../src/publish/publicationCatalogue";

const labelOf = (target: "report" | "chart", kind: string) => `${target}:${kind}`;

describe("the publication catalogue", () => {
  it("lists 42 kinds in the nine categories, a report entry for every one of the 31 report kinds", () => {
    expect(PUBLICATION_CATALOGUE).toHaveLength(42);
    expect(new Set(PUBLICATION_CATALOGUE.map((entry) => entry.category))).toEqual(new Set(CATEGORIES));
    const reports = PUBLICATION_CATALOGUE.flatMap((entry) => (entry.target.kind === "report" ? [entry.target.report] : []));
    expect(reports.sort()).toEqual(REPORT_CATALOGUE.map((kind) => kind.id).sort());
  });

  it.each([
    ["Shows a person's ancestors. Fit it to one page.", "Shows a person's ancestors."],
    ["Finds likely mistakes: events before birth or after death.", "Finds likely mistakes: events before birth or after death."],
    ["Born in St. Louis.", "Born in St."],
    ["No end", "No end"],
  ])("the first sentence of %j is %j", (text, sentence) => expect(firstSentence(text)).toBe(sentence));
});

describe("an imported publication", () => {
  it.each([
    ["Chart", "Bow Tie of John", { mapped: true, target: "chart", kind: "bowtie", from: "type" }],
    ["FamilyGroupSheet", "Smiths", { mapped: true, target: "report", kind: "family", from: "type" }],
    ["Book", "Pedigree of the Smiths", { mapped: false }],
    [null, "Outline Descendant Report", { mapped: true, target: "report", kind: "outline", from: "name" }],
    ["HorizontalHourglassChart", null, { mapped: true, target: "chart", kind: "horizontalHourglass" }],
    ["LDSOrdinanceSummary", null, { mapped: true, target: "report", kind: "ldsSummary" }],
    ["UndocumentedFacts", null, { mapped: true, target: "report", kind: "undocumented" }],
    ["Wall Map", "Places", { mapped: false, reason: "The type is not one Quorvel recognises." }],
  ])("of type %j named %j maps as %j", (type, name, expected) => {
    expect(mapImportedPublication({ type, name }, labelOf)).toMatchObject(expected);
  });

  it("splits capitals and drops non-letters when matching", () => {
    expect(matchText("FamilyGroupSheet")).toBe(" family group sheet ");
    expect(matchText("LDSOrdinance_Summary 2")).toBe(" lds ordinance summary ");
  });

  it("names what is mapped and what is left behind", () => {
    const record: ImportedPublication = { ordinal: 3, name: "Smiths", type: "Chart", category: "7", xml_length: 12345, other_columns: ["Thumbnail"] };
    const parts = importedParts(record, mapImportedPublication({ ...record, type: "Book" }, labelOf));
    expect(parts.mapped).toEqual(["Name"]);
    expect(parts.left).toEqual([
      "Layout and options XML (12,345 characters, not interpreted)",
      "Primary person (choose it after opening the saved definition)",
      'Category "7" (meaning not established)',
      'Type "Chart"',
      "Thumbnail column",
    ]);
  });
});
