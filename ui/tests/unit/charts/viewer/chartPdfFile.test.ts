import { describe, expect, it } from "vitest";
import { chartPdfBytes } from "../../../../src/charts/drawing/chartPdf";
import { buildChart } from "../../../../src/charts/engine/buildChart";
import { buildChartGraph } from "../../../../src/charts/engine/chartGraph";
import { defaultChartOptions } from "../../../../src/charts/engine/chartOptions";
import { layoutChart } from "../../../../src/charts/layouts/layoutChart";
import { pdfFonts, pdfText, serveFontFiles } from "../../pdf/pdfFiles";
import { snapshotOf } from "../chartSnapshot";

const family = snapshotOf(
  [
    { id: 1, name: "Łucja Dvořák", sex: "Female", birth: "1901" },
    { id: 2, name: "Пётр Смирнов", sex: "Male", birth: "1870" },
    { id: 3, name: "Zoë Ångström", sex: "Female", birth: "1875" },
  ],
  [{ id: 10, partners: [2, 3], children: [1] }],
);

describe("the chart PDF file", () => {
  it.each(["sans", "serif"])("prints every name exactly with %s fonts embedded, one page per printed page", async (fontFamily) => {
    serveFontFiles();
    const graph = buildChartGraph(family, { includePrivate: false, privatizeLiving: false }, 2026);
    const chartOf = (changes: object) =>
      buildChart("verticalPedigree", graph, 1, { ...defaultChartOptions("verticalPedigree"), fontFamily, ...changes }, { preparer: [], layout: layoutChart });
    // A poster: one PDF page per printed page.
    const poster = chartOf({ scale: 300 });
    expect(poster.pages.count).toBeGreaterThan(1);
    expect(await pdfText(await chartPdfBytes(poster, poster.options, { portraits: new Map(), crop: false }))).toHaveLength(poster.pages.count);
    // On one page no name is cut by a page's edge.
    const chart = chartOf({ layout: "fit" });
    const bytes = await chartPdfBytes(chart, chart.options, { portraits: new Map(), crop: false });
    expect(new TextDecoder().decode(bytes.slice(0, 5))).toBe("%PDF-");
    const text = (await pdfText(bytes)).join("\n");
    for (const name of ["Łucja Dvořák", "Пётр Смирнов", "Zoë Ångström"]) expect(text).toContain(name);
    const fonts = await pdfFonts(bytes);
    expect(fonts.length).toBeGreaterThan(0);
    expect(fonts.every((font) => font.embedded)).toBe(true);
    expect(fonts.some((font) => font.name.includes(fontFamily === "serif" ? "NotoSerif" : "Roboto"))).toBe(true);
  });
});
