// Names of every script printed by the PDF engine: read back from the
// PDF's text in their letters and order, drawn by embedded subsets of the
// fallback faces beside both primary families, and the large faces fetched
// only for documents that use them.
import { beforeAll, describe, expect, it } from "vitest";
import { collectionFace } from "../../../src/pdf/fontCollection";
import { layoutPdf } from "../../../src/pdf/pdfEngine";
import type { PdfDefinition } from "../../../src/pdf/pdfDefinition";
import { printDocumentText } from "../../../src/pdf/printedText";
import { reportPdfBytes } from "../../../src/pdf/reportPdf";
import type { ReportDocument } from "../../../src/reports/reportDocument";
import { defaultReportOptions } from "../../../src/reports/reportOptions";
import { pdfFonts, pdfText, serveFontFiles } from "./pdfFiles";

const NAMES = [
  "Αλέξανδρος Παπαδόπουλος",
  "Пётр Иванов",
  "محمد بن علي",
  "فاطمة الزهراء",
  "דוד בן גוריון",
  "王小明",
  "山田 はなこ",
  "김민준",
];

let served: { fetched: string[] };
beforeAll(() => {
  served = serveFontFiles();
});

// pdftotext marks right-to-left text with embedding controls; the letters
// between them are what was printed.
const lettersOf = (text: string) => text.replace(/[\u202A-\u202E]/g, "");

function report(names: readonly string[]): ReportDocument {
  return {
    title: `Family of ${names[0]}`,
    titleRule: true,
    rootTitle: false,
    shownNames: () => [],
    blocks: [{ type: "table", columns: [{ label: "Name:", width: "60%" }, { label: "Born" }], rows: names.map((name, index) => ({ cells: [name, `${1900 + index}`] })) }],
  };
}

const definition = (content: PdfDefinition["content"], font = "Roboto"): PdfDefinition => ({
  info: { title: "Names", creator: "Quorvel" },
  pageSize: "LETTER",
  pageOrientation: "portrait",
  pageMargins: [40, 40, 40, 40],
  defaultStyle: { font },
  content,
});

describe("names of every script in a PDF", () => {
  it.each([
    ["sans", "Roboto", ["NotoSansArabic", "NotoSansHebrew", "NotoSansCJKsc", "NotoSansCJKjp", "NotoSansCJKkr"]],
    ["serif", "NotoSerif", ["NotoNaskhArabic", "NotoSerifHebrew", "NotoSerifCJKsc", "NotoSerifCJKjp", "NotoSerifCJKkr"]],
  ] as const)("a %s report prints each name in its letters and order, every face an embedded subset", async (family, primary, faces) => {
    const options = { ...defaultReportOptions(2026), fontFamily: family, footer: NAMES[4]! };
    const bytes = await reportPdfBytes(report(NAMES), options, new Date("2026-03-05T14:07:09Z"));
    const lines = lettersOf((await pdfText(bytes)).join("\n")).split("\n");
    for (const name of NAMES) expect(lines.some((line) => line.includes(name)), `${name} in ${lines.join(" / ")}`).toBe(true);
    // Subsets of the glyphs used: the collections alone are 20 MB and more each.
    expect(bytes.length).toBeLessThan(1_000_000);
    const fonts = await pdfFonts(bytes);
    for (const face of [primary, ...faces]) {
      const found = fonts.find((font) => font.name.includes(`+${face}`));
      expect(found, `${face} in ${JSON.stringify(fonts)}`).toBeDefined();
      expect(found!.embedded).toBe(true);
    }
  });

  it.each(["sans", "serif"] as const)("a %s report prints names of the other scripts the system's Noto faces cover", async (family) => {
    const names = ["Արամ Խաչատրյան", "გიორგი ბერიძე", "राम प्रसाद", "অমল দাস", "முருகன்", "สมชาย ใจดี", "ኃይለ ሥላሴ"];
    const options = { ...defaultReportOptions(2026), fontFamily: family };
    const bytes = await reportPdfBytes(report(names), options, new Date("2026-03-05T14:07:09Z"));
    // pdftotext may set a Tamil virama of the serif face apart from its letter: blanks are left out.
    const compact = (text: string) => text.replace(/\s+/g, "");
    const text = compact((await pdfText(bytes)).join(""));
    for (const name of names) expect(text, name).toContain(compact(name));
    const fonts = (await pdfFonts(bytes)).map((font) => font.name);
    const style = family === "sans" ? "Sans" : "Serif";
    for (const script of ["Armenian", "Georgian", "Devanagari", "Bengali", "Tamil", "Thai", "Ethiopic"]) {
      expect(fonts.some((name) => name.includes(`+Noto${style}${script}-`)), `${script} in ${fonts.join(", ")}`).toBe(true);
    }
  });

  it("prints the names of a chart's drawing, each in its face, centred text included", async () => {
    const texts = NAMES.map((name, index) => `<text x="150" y="${20 + 20 * index}" text-anchor="middle"${index % 2 ? ' font-weight="bold"' : ""}>${name}</text>`);
    const escaped = '<text x="10" y="190"><tspan font-weight="bold">Ann &amp; 王 &lt;1900&gt;</tspan></text>';
    const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200" font-family="NotoSerif, Noto Serif, Georgia, serif">${texts.join("")}${escaped}</svg>`;
    const { bytes } = await layoutPdf(definition([{ svg, width: 300, height: 200 }]));
    const lines = lettersOf((await pdfText(bytes)).join("\n")).split("\n");
    for (const name of [...NAMES, "Ann & 王 <1900>"]) expect(lines, name).toContain(name);
    const fonts = (await pdfFonts(bytes)).map((font) => font.name);
    for (const face of ["NotoNaskhArabic-Regular", "NotoNaskhArabic-Bold", "NotoSerifHebrew-Regular", "NotoSerifCJKsc-Bold", "NotoSerifCJKkr-Bold", "NotoSerifCJKjp-Regular"]) {
      expect(fonts.some((name) => name.endsWith(`+${face}`)), `${face} in ${fonts.join(", ")}`).toBe(true);
    }
  });

  it("fetches no fallback face for a Latin, Greek and Cyrillic document, and only the weight a document uses", async () => {
    served.fetched.length = 0;
    await layoutPdf(definition([{ text: "Łukasz Żółkiewski · Αλέξανδρος · Пётр", bold: true }, "Dvořák"]));
    expect(served.fetched.filter((url) => url.startsWith("/system-fonts/"))).toEqual([]);
    await layoutPdf(definition(["王小明"]));
    expect(served.fetched).not.toContain("/system-fonts/NotoSansCJK-Bold.ttc");
  });
});

describe("the printed runs of a document", () => {
  it("name the fallback family of the font each text inherits, in the weight it inherits", () => {
    const document: Record<string, unknown> = {
      defaultStyle: { font: "Roboto" },
      content: [
        "محمد",
        { table: { body: [[{ text: "王小明", bold: true }, { text: ["Ann ", { text: "김민준", font: "NotoSerif" }] }]] } },
        { stack: [{ columns: ["דוד"] }], font: "NotoSerif", bold: true },
        "Plain",
      ],
      footer: () => ({ text: "山田 はなこ" }),
    };
    const given = document.content as unknown[];
    const uses = printDocumentText(document);
    expect(uses).toEqual(
      expect.arrayContaining([
        { primary: "Roboto", script: "Arabic", bold: false },
        { primary: "Roboto", script: "CJK-SC", bold: true },
        { primary: "NotoSerif", script: "CJK-KR", bold: false },
        { primary: "NotoSerif", script: "Hebrew", bold: true },
        { primary: "Roboto", script: "CJK-JP", bold: false },
      ]),
    );
    expect(uses).toHaveLength(5);
    const content = document.content as unknown[];
    expect(content[0]).toEqual({ text: [{ text: "محمد", font: "Roboto-Arabic" }] });
    expect(content[3]).toBe("Plain");
    expect((document.footer as () => unknown)()).toEqual({ text: [{ text: "山田 はなこ", font: "Roboto-CJK-JP" }] });
    // The definition's own nodes are left as they were.
    expect(given[0]).toBe("محمد");
    expect(given[1]).toEqual({ table: { body: [[{ text: "王小明", bold: true }, { text: ["Ann ", { text: "김민준", font: "NotoSerif" }] }]] } });
  });

  it("leave a document without such letters as it was", () => {
    const content = [{ text: ["Łukasz ", { text: "Пётр", bold: true }] }, { svg: '<svg><text x="1">Ann &amp; Bob</text></svg>' }];
    const before = JSON.stringify(content);
    expect(printDocumentText({ content })).toEqual([]);
    expect(JSON.stringify(content)).toBe(before);
  });
});

describe("a face of a font collection", () => {
  it("is none for bytes that are no collection or lack the face", async () => {
    expect(collectionFace(new Uint8Array([0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]), "NotoSansCJKjp-Regular")).toBeNull();
    const { readFile } = await import("node:fs/promises");
    const collection = new Uint8Array(await readFile("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"));
    expect(collectionFace(collection, "NoSuchFace")).toBeNull();
    const face = collectionFace(collection, "NotoSansCJKkr-Regular")!;
    expect(String.fromCharCode(...face.subarray(0, 4))).toBe("OTTO");
  });
});
