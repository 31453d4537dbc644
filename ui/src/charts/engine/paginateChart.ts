// Cutting a laid-out chart into printed pages: one page scaled to fit, a
// poster of as many pages as the chosen scale needs, or the separate pages
// of a book layout under one common scale.

import { pageSize } from "./chartKinds";
import type { ChartOptions } from "./chartOptions";
import { chartFont } from "./chartFonts";
import type { BookPage, ChartBox, ChartLayout, PageSetup, TitleStyle } from "./chartLayout";

/** The blank kept between the printable edge and the chart. */
export const INNER_INSET = 8;
const ROUNDING = 1e-9;

export function chartTitleSize(options: ChartOptions, style: TitleStyle): number {
  return chartFont(options, "title", style === "report" ? { size: 1.6 * options.fontSize } : {}).size;
}

const half = (free: number) => Math.max(0, free) / 2;

function bookPages(pages: readonly ChartLayout[], options: ChartOptions, pw: number, ph: number, band: number) {
  const e = INNER_INSET;
  const noteBand = 2 * Math.max(7, options.fontSize - 1);
  const [width, height] = [pw - 2 * e, ph - band - 2 * e - noteBand];
  const fits = pages.map((page) => Math.min(width / Math.max(1, page.width), height / Math.max(1, page.height)));
  const scale = Math.min(Math.max(0.1, options.scale / 100), ...fits);
  const book: BookPage[] = pages.map((layout) => ({
    layout,
    x0: e + half(width - layout.width * scale),
    y0: band + e + (options.centerTree ? half(height - layout.height * scale) : 0),
  }));
  return { scale, book };
}

export function paginateChart(layout: ChartLayout, options: ChartOptions, title: string, titleStyle: TitleStyle): PageSetup {
  const e = INNER_INSET;
  const page = pageSize(options.paper, options.orientation);
  const margin = Math.min(2, Math.max(0, options.margin)) * 72;
  const [pw, ph] = [page.width - 2 * margin, page.height - 2 * margin];
  const titleSize = chartTitleSize(options, titleStyle);
  const band = (titleStyle === "report" ? 2.6 : 2.2) * titleSize;
  const common = { pageW: page.width, pageH: page.height, margin, pw, ph, title, titleSize, titleStyle };

  if (layout.pages) {
    const { scale, book } = bookPages(layout.pages, options, pw, ph, band);
    const count = book.length;
    const first = book[0] ?? { x0: e, y0: band + e };
    return { ...common, cols: 1, rows: count, scale, x0: first.x0, y0: first.y0, posterW: pw, posterH: count * ph, count, book };
  }

  const [W, H] = [Math.max(1, layout.width), Math.max(1, layout.height)];
  let scale: number;
  let [cols, rows] = [1, 1];
  if (options.layout === "fit") {
    scale = Math.min((pw - 2 * e) / W, (ph - band - 2 * e) / H, 2);
    if (!(scale > 0)) scale = Number.MIN_VALUE;
  } else {
    scale = Math.max(0.1, options.scale / 100);
    cols = Math.max(1, Math.ceil((W * scale + 2 * e) / pw - ROUNDING));
    rows = Math.max(1, Math.ceil((H * scale + band + 2 * e) / ph - ROUNDING));
  }
  const [posterW, posterH] = [cols * pw, rows * ph];
  const report = titleStyle === "report";
  const x0 = e + (options.centerTree || report ? half(posterW - 2 * e - W * scale) : 0);
  const y0 = band + e + (options.centerTree && !report ? half(posterH - band - 2 * e - H * scale) : 0);
  return { ...common, cols, rows, scale, x0, y0, posterW, posterH, count: cols * rows };
}

/** The index of the page a box is printed on. */
export function chartPageOfBox(box: Pick<ChartBox, "x" | "y" | "w" | "h" | "page">, setup: PageSetup): number {
  if (box.page !== undefined) return box.page;
  const clamp = (value: number, count: number) => Math.min(count - 1, Math.max(0, value));
  const col = clamp(Math.floor((setup.x0 + (box.x + box.w / 2) * setup.scale) / setup.pw), setup.cols);
  const row = clamp(Math.floor((setup.y0 + (box.y + box.h / 2) * setup.scale) / setup.ph), setup.rows);
  return row * setup.cols + col;
}
