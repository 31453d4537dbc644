import { beforeAll, describe, expect, it } from "vitest";
import { definitionTexts } from "../../../src/pdf/blockContent";
import { buildReportDocument } from "../../../src/pdf/reportDefinition";
import { reportPdfBytes } from "../../../src/pdf/reportPdf";
import { buildReport } from "../../../src/reports/reportBuild";
import { reportKind } from "../../../src/reports/reportCatalogue";
import { normalizeReportOptions } from "../../../src/reports/reportOptions";
import { fact, snapshotOf } from "../reports/snapshotFixture";
import { pdfText, serveFontFiles } from "./pdfFiles";

const NOW = new Date("2026-03-05T14:07:09Z");

beforeAll(() => serveFontFiles());

// Kit Cole (1875–1950) is the mother of Zed Cole, born in 2000 and so living.
const data = snapshotOf(
  [
    { id: 1, given: "Ned", surname: "Cole", facts: [fact("BIRT", "1848"), fact("DEAT", "1920")] },
    { id: 9, given: "Kit", surname: "Cole", sex: "Female", facts: [fact("BIRT", "1875"), fact("DEAT", "1950")] },
    { id: 11, given: "Zed", surname: "Cole", facts: [fact("BIRT", "2000", { place: "Leeds" })] },
  ],
  [
    { id: 30, partners: [1, null], children: [9] },
    { id: 34, partners: [9, null], children: [11] },
  ],
);

// The typed title and footer name the living person; every text the PDF could print must not.
const typed = { title: "The family of Zed Cole", footer: "Prepared for Zed Cole", privatizeLiving: true, titleEveryPage: true };

describe("a privatized living person in the PDF", () => {
  it.each([
    ["individuals", 9],
    ["person", 11],
    ["family", 9],
    ["descendants", 1],
    ["ahnentafel", 11],
    ["kinship", 9],
    ["timeline", 11],
    ["calendar", 9],
    ["outline", 1],
    ["familyView", 9],
  ])("the %s report never names them in any text of its definition", (kind, rootId) => {
    const document = buildReport({ kind: reportKind(kind)!, data, rootId, options: typed, thisYear: 2026 });
    const options = normalizeReportOptions({ ...typed }, 2026);
    const definition = buildReportDocument(document, options, NOW);
    const texts = [...definitionTexts(definition.content), definition.info.title, ...definitionTexts(definition.frame)];
    expect(texts.join("\n")).not.toMatch(/Zed/);
    expect(definition.info.title).toBe("The family of Living");
    expect(definition.frame?.footer?.left).toBe("Prepared for Living");
    expect(definition.frame?.running?.title).toBe("The family of Living");
  });

  it("prints \"Living\" in its place in the PDF's text and document information", async () => {
    const document = buildReport({ kind: reportKind("individuals")!, data, rootId: 9, options: typed, thisYear: 2026 });
    const bytes = await reportPdfBytes(document, normalizeReportOptions(typed, 2026), NOW);
    const text = (await pdfText(bytes)).join("\n");
    expect(text).toContain("Kit");
    expect(text).toContain("Living");
    expect(text).not.toContain("Zed");
    // The document information travels as PDF strings: no hidden name there either.
    expect(new TextDecoder("latin1").decode(bytes)).not.toContain("Zed");
  });
});

// Lia Berg (born 1950) may be living; her father Otto (1880–1950), his
// parents and her son Tim, who died as a child, are not.
const family = snapshotOf(
  [
    { id: 1, given: "Lia", surname: "Berg", sex: "Female", facts: [fact("BIRT", "1950", { place: "Oslo" })] },
    { id: 2, given: "Otto", surname: "Berg", facts: [fact("BIRT", "1880"), fact("DEAT", "1950")] },
    { id: 3, given: "Ida", surname: "Dahl", sex: "Female", facts: [fact("BIRT", "1885"), fact("DEAT", "1960")] },
    { id: 4, given: "Karl", surname: "Berg", facts: [fact("BIRT", "1850"), fact("DEAT", "1920")] },
    { id: 5, given: "Eva", surname: "Holm", sex: "Female", facts: [fact("BIRT", "1855"), fact("DEAT", "1925")] },
    { id: 6, given: "Tim", surname: "Berg", facts: [fact("BIRT", "1975"), fact("DEAT", "1976")] },
  ],
  [
    { id: 20, partners: [4, 5], children: [2] },
    { id: 21, partners: [2, 3], children: [1] },
    { id: 22, partners: [1, null], children: [6] },
  ],
);

describe("a privatized living primary person", () => {
  it.each([
    ["ahnentafel", ["Otto Berg", "Ida Dahl", "Karl Berg", "Eva Holm"]],
    ["ahnentafel", ["Otto Berg", "Karl Berg"], { genealogyFormat: "narrative" }],
    ["outlineAncestor", ["Otto Berg", "Ida Dahl", "Karl Berg", "Eva Holm"]],
    ["person", ["Otto Berg", "Ida Dahl", "Tim Berg"]],
    ["descendants", ["Berg, Tim"]],
    ["descendants", ["Tim", "b. 1975; d. 1976."], { genealogyFormat: "narrative" }],
    ["descendants", ["Tim Berg"], { genealogyFormat: "narrative", numbering: "henry" }],
    ["outline", ["Tim Berg"]],
    ["kinship", ["Otto", "Karl", "Tim"]],
    ["family", ["Tim Berg"]],
    ["familyView", ["Otto Berg", "Tim Berg"]],
  ] as [string, string[], object?][])("the %s report keeps the deceased around her and masks only her", (kind, deceased, format = {}) => {
    const options = { privatizeLiving: true, ...format };
    const document = buildReport({ kind: reportKind(kind)!, data: family, rootId: 1, options, thisYear: 2026 });
    const definition = buildReportDocument(document, normalizeReportOptions(options, 2026), NOW);
    const text = definitionTexts(definition.content).join("\n");
    for (const name of deceased) expect(text).toContain(name);
    expect(text).toContain("Living");
    expect(text).not.toMatch(/Lia|Oslo|1950 in|born 1950/);
  });
});
