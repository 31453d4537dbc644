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

  const requested = Math.max(0.1, options.scale / 100);
  const rowsAt = (scale: number) => Math.max(1, Math.ceil((H * scale + band + 2 * e) / ph - ROUNDING));
  const colsAt = (scale: number) => Math.max(1, Math.ceil((W * scale + 2 * e) / pw - ROUNDING));
  // The centred (or top-left) origin unless moving the chart within the
  // poster's free room, or by one more column or row of pages, or moving
  // single seams back to a gap, keeps boxes off the seams where the sheets
  // meet. The report style stays centred across and at the top.
  const report = titleStyle === "report";
  const weight = (box: ChartBox) => (box.root ? layout.boxes.length + 1 : 1);
  const acrossSpans = layout.boxes.map((box) => ({ start: box.x, end: box.x + box.w, weight: weight(box) }));
  const downSpans = layout.boxes.map((box) => ({ start: box.y, end: box.y + box.h, weight: weight(box) }));
  const posterAt = (scale: number) => {
    const across = posterAxis(acrossSpans, { scale, pitch: pw, pages: colsAt(scale), length: W, lead: e, trail: e, centre: options.centerTree || report, movable: !report });
    const down = posterAxis(downSpans, { scale, pitch: ph, pages: rowsAt(scale), length: H, lead: band + e, trail: e, centre: options.centerTree && !report, movable: !report });
    return { scale, across, down, count: across.starts.length * down.starts.length };
  };
  const { scale, across, down } =
    options.scale === DEFAULT_SCALE
      ? snugPoster(posterAt, requested, snugScale(requested, colsAt, rowsAt, (cols) => (cols * pw - 2 * e) / W, (rows) => (rows * ph - band - 2 * e) / H))
      : posterAt(requested);
  const [cols, rows] = [across.starts.length, down.starts.length];
  const tiled = across.moved || down.moved;
  const posterW = across.starts[cols - 1]! + pw;
  const posterH = down.starts[rows - 1]! + ph;
  return {
    ...common, cols, rows, scale, x0: across.origin, y0: down.origin, posterW, posterH, count: cols * rows,
    ...(tiled ? { tiles: { across: across.starts, down: down.starts } } : {}),
  };
}

/** The scale the option gives when left alone. */
const DEFAULT_SCALE = 100;
/** How much a chart left at the default scale is made smaller to need fewer sheets. */
const SNUG_SHRINK = 0.05;

/**
 * The scale of a chart left at the default scale: the requested one, or,
 * when a chart a few per cent smaller needs fewer sheets, the largest scale
 * that needs no more than those (a chart 7.6 in wide on 7.5 in of paper
 * takes one sheet, not two).
 */
function snugScale(
  requested: number,
  colsAt: (scale: number) => number,
  rowsAt: (scale: number) => number,
  widestFor: (cols: number) => number,
  tallestFor: (rows: number) => number,
): number {
  const smallest = requested * (1 - SNUG_SHRINK);
  if (colsAt(smallest) * rowsAt(smallest) >= colsAt(requested) * rowsAt(requested)) return requested;
  return Math.max(smallest, Math.min(requested, widestFor(colsAt(smallest)), tallestFor(rowsAt(smallest))));
}

/** How many halvings settle the largest scale that keeps the sheets a smaller chart saves. */
const SNUG_HALVINGS = 6;

/**
 * The poster of a chart left at the default scale: at the snug scale,
 * unless the seams that keep boxes whole there need more sheets than a chart
 * at most a few per cent smaller does (pages moved back at seams can add a
 * sheet); then the largest scale found that needs no more than that one.
 */
function snugPoster<Poster extends { count: number }>(posterAt: (scale: number) => Poster, requested: number, snug: number): Poster {
  const atSnug = posterAt(snug);
  const smallest = requested * (1 - SNUG_SHRINK);
  if (smallest >= snug) return atSnug;
  let fewer = posterAt(smallest);
  if (fewer.count >= atSnug.count) return atSnug;
  let [low, high] = [smallest, snug];
  for (let halving = 0; halving < SNUG_HALVINGS; halving++) {
    const middle = (low + high) / 2;
    const poster = posterAt(middle);
    if (poster.count <= fewer.count) [low, fewer] = [middle, poster];
    else high = middle;
  }
  return fewer;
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
  /** Whether the chart may move from its usual place. */
  movable: boolean;
}

interface AxisPages {
  origin: number;
  /** Where each page along the axis begins on the poster. */
  starts: number[];
  /** Whether a seam was moved back from where the pages' whole length puts it. */
  moved: boolean;
}

/** What a box keeps clear of a seam it is moved off. */
const SEAM_GAP = 2;
/** At most this many origins are tried along one axis. */
const ORIGIN_TRIES = 400;
/** How much of a page may be shown again on the next one, so the boxes its edge cuts are whole there. */
const SEAM_OVERLAP = 0.35;
/** The share of a page below which a last page of overlapping pages holds only a sliver of the chart. */
const SLIVER = 1 / 3;
/** How many times the chart is centred again on pages that overlap. */
const CENTRING_ROUNDS = 4;

const evenStarts = (pages: number, pitch: number) => Array.from({ length: pages }, (_, index) => index * pitch);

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

/** Whether a span (placed at `origin` and scaled) lies whole on a page that begins at `start`. */
function wholeOn(span: Span, scale: number, origin: number, pitch: number, start: number): boolean {
  return origin + span.start * scale - SEAM_GAP >= start - ROUNDING && origin + span.end * scale + SEAM_GAP <= start + pitch + ROUNDING;
}

/** What pages beginning at `starts` cut of the spans (those whole on none of them), by their weights. */
function overlapCuts(spans: readonly Span[], scale: number, origin: number, pitch: number, starts: readonly number[]): number {
  let cuts = 0;
  for (const span of spans) {
    if ((span.end - span.start) * scale > pitch - 2 * SEAM_GAP) continue;
    if (!starts.some((start) => wholeOn(span, scale, origin, pitch, start))) cuts += span.weight;
  }
  return cuts;
}

/**
 * The page starts along an axis when each page may begin before the end of
 * the one before it, by at most a share of a page, so the boxes its
 * predecessor's edge cuts lie whole on it: as many pages as the chart,
 * placed at `origin`, needs. A box longer than that share stays cut.
 */
function overlappingStarts(spans: readonly Span[], axis: PosterAxis, origin: number): number[] {
  const placed = spans
    .filter((span) => (span.end - span.start) * axis.scale <= axis.pitch - 2 * SEAM_GAP)
    .map((span): [number, number] => [origin + span.start * axis.scale - SEAM_GAP, origin + span.end * axis.scale + SEAM_GAP]);
  return pageStartsAvoiding(placed, axis.pitch, origin + axis.length * axis.scale + axis.trail);
}

/**
 * Where pages `pitch` long that cover 0 to `end` begin: each at the edge of
 * the one before it, or earlier, at the start of the first of the stretches
 * (from, to) that edge would cut, when that page shows again no more than a
 * share of the one before.
 */
export function pageStartsAvoiding(stretches: readonly (readonly [number, number])[], pitch: number, end: number): number[] {
  const starts = [0];
  for (let start = 0; start + pitch < end - ROUNDING; ) {
    const edge = start + pitch;
    let next = edge;
    for (const [from, to] of stretches) if (from < edge && edge < to && from < next) next = from;
    if (next < start + pitch * (1 - SEAM_OVERLAP)) next = edge;
    starts.push(next);
    start = next;
  }
  return starts;
}

/**
 * The origin and pages along one axis of a poster: the primary person's box
 * whole, then the fewest other boxes cut, then whole pages rather than
 * seams moved back, then the fewest pages, then the nearest to the usual
 * place.
 */
function posterAxis(spans: readonly Span[], axis: PosterAxis): AxisPages {
  const freeRoom = (pages: number) => Math.max(0, pages * axis.pitch - axis.lead - axis.trail - axis.length * axis.scale);
  const usualOf = (pages: number) => axis.lead + (axis.centre ? freeRoom(pages) / 2 : 0);
  const placed = (pages: number) => {
    const free = freeRoom(pages);
    const usual = usualOf(pages);
    const step = Math.max(0.5, free / ORIGIN_TRIES);
    let best = { origin: usual, cuts: seamCuts(spans, axis.scale, usual, axis.pitch) };
    // Outwards from the usual place, so the first origin that cuts nothing is the nearest one.
    for (let distance = step; axis.movable && best.cuts > 0 && distance <= free; distance += step) {
      for (const origin of [usual - distance, usual + distance]) {
        if (origin < axis.lead || origin > axis.lead + free) continue;
        const cuts = seamCuts(spans, axis.scale, origin, axis.pitch);
        if (cuts < best.cuts) best = { origin, cuts };
      }
    }
    return best;
  };
  const even = (origin: number, pages: number): AxisPages => ({ origin, starts: evenStarts(pages, axis.pitch), moved: false });
  const fitted = placed(axis.pages);
  if (fitted.cuts === 0 || axis.pages === 1) return even(fitted.origin, axis.pages);
  const wider = axis.movable ? placed(axis.pages + 1) : { origin: 0, cuts: Infinity };
  if (wider.cuts === 0) return even(wider.origin, axis.pages + 1);

  // Pages that overlap where their edges would cut boxes.
  const uniform = wider.cuts < fitted.cuts ? { ...wider, pages: axis.pages + 1 } : { ...fitted, pages: axis.pages };
  let origin = axis.lead;
  let starts = overlappingStarts(spans, axis, origin);
  let cuts = overlapCuts(spans, axis.scale, origin, axis.pitch, starts);
  // A poster of overlapping pages starts at its first page's edge, so that
  // page is full, unless its last page would hold no more than a sliver of
  // the chart: then, as the report style always is, it is centred over its
  // pages, and moving the chart moves the overlaps with it: a few rounds
  // settle the centred place.
  const chartEnd = (from: number) => from + axis.length * axis.scale + axis.trail;
  const sliver = chartEnd(origin) - starts[starts.length - 1]! < SLIVER * axis.pitch;
  for (let round = 0; axis.centre && (!axis.movable || sliver) && round < CENTRING_ROUNDS; round++) {
    const spare = starts[starts.length - 1]! + axis.pitch - chartEnd(axis.lead);
    const centred = axis.lead + Math.max(0, spare) / 2;
    if (Math.abs(centred - origin) < SEAM_GAP / 4) break;
    const again = overlappingStarts(spans, axis, centred);
    const againCuts = overlapCuts(spans, axis.scale, centred, axis.pitch, again);
    if (again.length !== starts.length || againCuts > cuts) break;
    [origin, starts, cuts] = [centred, again, againCuts];
  }
  if (cuts < uniform.cuts) return { origin, starts, moved: true };
  return even(uniform.origin, uniform.pages);
}

/** The part of the poster a page shows, in poster points: a whole pw × ph tile. */
export function pageTile(setup: PageSetup, index: number): { left: number; top: number; width: number; height: number } {
  const [col, row] = [index % setup.cols, Math.floor(index / setup.cols)];
  return { left: setup.tiles?.across[col] ?? col * setup.pw, top: setup.tiles?.down[row] ?? row * setup.ph, width: setup.pw, height: setup.ph };
}

/** The first and last of the pages along an axis that meet the stretch from `from` to `to` (the nearest at either end). */
function pagesMeeting(from: number, to: number, starts: readonly number[] | undefined, pitch: number, count: number): [number, number] {
  const clamp = (value: number) => Math.min(count - 1, Math.max(0, value));
  if (!starts) return [clamp(Math.floor(from / pitch)), clamp(Math.floor(to / pitch))];
  let [first, last] = [0, count - 1];
  while (first < count - 1 && starts[first]! + pitch <= from) first++;
  while (last > first && starts[last]! >= to) last--;
  return [first, last];
}

/** The first and last columns of poster pages that meet the stretch from `left` to `right` across. */
export const pageColumnsMeeting = (setup: PageSetup, left: number, right: number) => pagesMeeting(left, right, setup.tiles?.across, setup.pw, setup.cols);
/** The first and last rows of poster pages that meet the stretch from `top` to `bottom` down. */
export const pageRowsMeeting = (setup: PageSetup, top: number, bottom: number) => pagesMeeting(top, bottom, setup.tiles?.down, setup.ph, setup.rows);

/** A box's rectangle on the poster. */
function posterRect(box: Pick<ChartBox, "x" | "y" | "w" | "h">, setup: PageSetup) {
  const [left, top] = [setup.x0 + box.x * setup.scale, setup.y0 + box.y * setup.scale];
  return { left, top, right: left + box.w * setup.scale, bottom: top + box.h * setup.scale };
}

/** Whether a box lies whole on a page of a poster. */
function wholeOnPage(rect: ReturnType<typeof posterRect>, setup: PageSetup, index: number): boolean {
  const tile = pageTile(setup, index);
  return rect.left >= tile.left - ROUNDING && rect.right <= tile.left + tile.width + ROUNDING && rect.top >= tile.top - ROUNDING && rect.bottom <= tile.top + tile.height + ROUNDING;
}

/**
 * Whether a poster page draws a box that meets it: always when the box lies
 * whole on it, never when the box lies whole on another page (where pages
 * overlap), and on every page it meets when no page holds it whole.
 */
export function pageDrawsBox(box: Pick<ChartBox, "x" | "y" | "w" | "h">, setup: PageSetup, index: number): boolean {
  const rect = posterRect(box, setup);
  if (wholeOnPage(rect, setup, index)) return true;
  const [firstCol, lastCol] = pageColumnsMeeting(setup, rect.left, rect.right);
  const [firstRow, lastRow] = pageRowsMeeting(setup, rect.top, rect.bottom);
  for (let row = firstRow; row <= lastRow; row++)
    for (let col = firstCol; col <= lastCol; col++) if (wholeOnPage(rect, setup, row * setup.cols + col)) return false;
  return true;
}

/** The index of the page a box is printed on: the first that holds it whole, else the page under its centre. */
export function chartPageOfBox(box: Pick<ChartBox, "x" | "y" | "w" | "h" | "page">, setup: PageSetup): number {
  if (box.page !== undefined) return box.page;
  const rect = posterRect(box, setup);
  const [firstCol, lastCol] = pageColumnsMeeting(setup, rect.left, rect.right);
  const [firstRow, lastRow] = pageRowsMeeting(setup, rect.top, rect.bottom);
  for (let row = firstRow; row <= lastRow; row++)
    for (let col = firstCol; col <= lastCol; col++) if (wholeOnPage(rect, setup, row * setup.cols + col)) return row * setup.cols + col;
  const [centreX, centreY] = [(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2];
  return pageRowsMeeting(setup, centreY, centreY)[0] * setup.cols + pageColumnsMeeting(setup, centreX, centreX)[0];
}
