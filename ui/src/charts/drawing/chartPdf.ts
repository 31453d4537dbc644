// A chart as a PDF document: one page per printed page, each page's SVG a
// block of the full page size, made by the same PDF builder as reports.

import { loadPdfBuilder, pdfBytes, type PdfDefinition } from "../../pdf/pdfBuilder";
import { MAX_CHART_PAGES } from "../engine/buildChart";
import type { ChartResult } from "../engine/chartLayout";
import type { ChartOptions } from "../engine/chartOptions";
import { renderPageSvg } from "./chartSvg";
import type { DrawInputs } from "./drawContext";

type ChartPdfPage = {
  svg: string;
  width: number;
  height: number;
  pageBreak?: "before";
};

export interface ChartPdfDocument extends PdfDefinition {
  content: ChartPdfPage[];
}

/** The chart's document, or an error naming why the chart cannot be printed. */
export function chartPdfDocument(chart: ChartResult, options: ChartOptions, inputs: Omit<DrawInputs, "highlight">): ChartPdfDocument {
  if (chart.tooLarge) throw new Error(chart.message ?? "This chart is too large to print.");
  const { pages, layout } = chart;
  if (pages.count > MAX_CHART_PAGES) throw new Error(`This chart needs ${pages.count} pages, more than ${MAX_CHART_PAGES}.`);
  const drawn = pages.drawOptions ?? options;
  const content = Array.from({ length: pages.count }, (_, index): ChartPdfPage => {
    const svg = renderPageSvg(layout, pages, options, index, { ...inputs, highlight: null });
    return { svg, width: pages.pageW, height: pages.pageH, ...(index > 0 ? { pageBreak: "before" as const } : {}) };
  });
  return {
    info: { title: chart.title, creator: "Quorvel" },
    pageSize: { width: pages.pageW, height: pages.pageH },
    pageOrientation: pages.pageW > pages.pageH ? "landscape" : "portrait",
    pageMargins: [0, 0, 0, 0],
    defaultStyle: { font: drawn.fontFamily === "serif" ? "NotoSerif" : "Roboto" },
    content,
  };
}

/** The chart's PDF bytes, made by the PDF document builder. */
export async function chartPdfBytes(chart: ChartResult, options: ChartOptions, inputs: Omit<DrawInputs, "highlight">): Promise<Uint8Array> {
  const definition = chartPdfDocument(chart, options, inputs);
  await loadPdfBuilder();
  return (await pdfBytes(definition)).bytes;
}
