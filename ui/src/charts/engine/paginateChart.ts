// Cutting a laid-out chart into printed pages: one page scaled to fit, a
// poster of as many pages as the chosen scale needs, or the separate pages
// of a book layout under one common scale.

import { pageSize } from "./chartKinds";
import type { ChartOptions } from "./chartOptions";
import { chartFont } from "./chartFonts";
import type { BookPage, ChartBox, ChartLayout, PageSetup, TitleStyle } from "./chartLayout";

/** The blank kept between the printable edge and the chart. */
const INNER_INSET = 8;
const ROUNDING = 1e-9;

function chartTitleSize(options: ChartOptions, style: TitleStyle): number {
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
  if (options.layout === "fit") {
    let scale = Math.min((pw - 2 * e) / W, (ph - band - 2 * e) / H, 2);
    if (!(scale > 0)) scale = Number.MIN_VALUE;
    const x0 = e + (options.centerTree || titleStyle === "report" ? half(pw - 2 * e - W * scale) : 0);
    const y0 = band + e + (options.centerTree && titleStyle !== "report" ? half(ph - band - 2 * e - H * scale) : 0);
    return { ...common, cols: 1, rows: 1, scale, x0, y0, posterW: pw, posterH: ph, count: 1 };
  }

  const scale = Math.max(0.1, options.scale / 100);
  const cols = Math.max(1, Math.ceil((W * scale + 2 * e) / pw - ROUNDING));
  const rows = Math.max(1, Math.ceil((H * scale + band + 2 * e) / ph - ROUNDING));
  if (titleStyle === "report") {
    const x0 = e + half(cols * pw - 2 * e - W * scale);
    return { ...common, cols, rows, scale, x0, y0: band + e, posterW: cols * pw, posterH: rows * ph, count: cols * rows };
  }
  // The centred (or top-left) origin unless moving the chart within the
  // poster's free room, or by one more column or row of pages, keeps boxes
  // off the seams where the sheets meet.
  const weight = (box: ChartBox) => (box.root ? layout.boxes.length + 1 : 1);
  const across = posterAxis(layout.boxes.map((box) => ({ start: box.x, end: box.x + box.w, weight: weight(box) })), {
    scale, pitch: pw, pages: cols, length: W, lead: e, trail: e, centre: options.centerTree,
  });
  const down = posterAxis(layout.boxes.map((box) => ({ start: box.y, end: box.y + box.h, weight: weight(box) })), {
    scale, pitch: ph, pages: rows, length: H, lead: band + e, trail: e, centre: options.centerTree,
  });
  const [posterW, posterH] = [across.pages * pw, down.pages * ph];
  return { ...common, cols: across.pages, rows: down.pages, scale, x0: across.origin, y0: down.origin, posterW, posterH, count: across.pages * down.pages };
}

/**
 * The orientation under which a chart fitted to one page is drawn the
 * largest: a wide chart on a landscape sheet, a tall one on a portrait
 * sheet (the current one when both draw it alike).
 */
export function fillingOrientation(layout: ChartLayout, options: ChartOptions, titleStyle: TitleStyle): ChartOptions["orientation"] {
  const fitted = (orientation: ChartOptions["orientation"]) => paginateChart(layout, { ...options, layout: "fit", orientation }, "", titleStyle).scale;
  const other = options.orientation === "portrait" ? "landscape" : "portrait";
  return fitted(other) > fitted(options.orientation) * (1 + 1e-9) ? other : options.orientation;
}

interface Span {
  start: number;
  end: number;
  /** What cutting the box costs: the primary person's box more than all others together. */
  weight: number;
}

interface PosterAxis {
  scale: number;
  /** The printable length of a page along the axis. */
  pitch: number;
  pages: number;
  /** The chart's length along the axis, unscaled. */
  length: number;
  /** The room kept before the chart (inset, and the title band down) and after it. */
  lead: number;
  trail: number;
  centre: boolean;
}

/** What a box keeps clear of a seam it is moved off. */
const SEAM_GAP = 2;
/** At most this many origins are tried along one axis. */
const ORIGIN_TRIES = 400;

/** What the seams between pages cut of the spans (placed at `origin` and scaled), by their weights. */
export function seamCuts(spans: readonly Span[], scale: number, origin: number, pitch: number): number {
  let cuts = 0;
  for (const span of spans) {
    const start = origin + span.start * scale;
    const end = origin + span.end * scale;
    // A box longer than a page is cut wherever it stands.
    if (end - start > pitch - 2 * SEAM_GAP) continue;
    if (Math.floor((start - SEAM_GAP) / pitch) !== Math.floor((end + SEAM_GAP) / pitch)) cuts += span.weight;
  }
  return cuts;
}

/**
 * The origin and page count along one axis of a poster: the primary
 * person's box whole, then the fewest other boxes cut, then the fewest
 * pages, then the nearest to the usual place.
 */
function posterAxis(spans: readonly Span[], axis: PosterAxis): { origin: number; pages: number } {
  const placed = (pages: number) => {
    const free = Math.max(0, pages * axis.pitch - axis.lead - axis.trail - axis.length * axis.scale);
    const usual = axis.lead + (axis.centre ? free / 2 : 0);
    const step = Math.max(0.5, free / ORIGIN_TRIES);
    let best = { origin: usual, cuts: seamCuts(spans, axis.scale, usual, axis.pitch) };
    // Outwards from the usual place, so the first origin that cuts nothing is the nearest one.
    for (let distance = step; best.cuts > 0 && distance <= free; distance += step) {
      for (const origin of [usual - distance, usual + distance]) {
        if (origin < axis.lead || origin > axis.lead + free) continue;
        const cuts = seamCuts(spans, axis.scale, origin, axis.pitch);
        if (cuts < best.cuts) best = { origin, cuts };
      }
    }
    return best;
  };
  const fitted = placed(axis.pages);
  if (fitted.cuts === 0 || axis.pages === 1) return { origin: fitted.origin, pages: axis.pages };
  const wider = placed(axis.pages + 1);
  return wider.cuts === 0 ? { origin: wider.origin, pages: axis.pages + 1 } : { origin: fitted.origin, pages: axis.pages };
}

/** The index of the page a box is printed on. */
export function chartPageOfBox(box: Pick<ChartBox, "x" | "y" | "w" | "h" | "page">, setup: PageSetup): number {
  if (box.page !== undefined) return box.page;
  const clamp = (value: number, count: number) => Math.min(count - 1, Math.max(0, value));
  const col = clamp(Math.floor((setup.x0 + (box.x + box.w / 2) * setup.scale) / setup.pw), setup.cols);
  const row = clamp(Math.floor((setup.y0 + (box.y + box.h / 2) * setup.scale) / setup.ph), setup.rows);
  return row * setup.cols + col;
}
