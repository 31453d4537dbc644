// The laid-out chart and its printed pages: boxes, lines and texts in
// points with the origin at the top-left of the chart's bounding box, the
// page grid they are cut into, and what a chart build hands the viewer.

import type { ChartKindId } from "./chartKinds";
import type { ChartOptions } from "./chartOptions";
import type { ChartElement } from "./chartFonts";
import type { BoxLine } from "./boxContent";

export interface ChartBox {
  key: string;
  personId: number | null;
  x: number;
  y: number;
  w: number;
  h: number;
  lines: BoxLine[];
  photo: boolean;
  sex: string;
  empty: boolean;
  /** The marker number of a person drawn more than once. */
  duplicate?: number;
  root: boolean;
  masked: boolean;
  /** The row (generation) of the box. */
  gen: number;
  /** The relationship label printed above the box. */
  label?: string;
  noBorder?: boolean;
  /** Across where a box widened over two columns is divided. */
  split?: number;
  /** The index of the book page the box is on. */
  page?: number;
}

export interface ChartLine {
  points: [number, number][];
  dotted?: boolean;
  double?: boolean;
  curve?: boolean;
}

type TextAnchor = "start" | "middle" | "end";

export interface ChartText {
  x: number;
  y: number;
  text: string;
  size: number;
  bold: boolean;
  italic?: boolean;
  anchor: TextAnchor;
  el: ChartElement;
  page?: number;
}

export interface ChartLayout {
  boxes: ChartBox[];
  lines: ChartLine[];
  texts: ChartText[];
  width: number;
  height: number;
  /** Persons who appear more than once. */
  duplicates: number[];
  /** Book layout: one layout per printed page. */
  pages?: ChartLayout[];
  /** Book layout: the pages that would have been needed when the page limit stopped the paging. */
  pageOverflow?: number;
}

export function emptyChartLayout(): ChartLayout {
  return { boxes: [], lines: [], texts: [], width: 0, height: 0, duplicates: [] };
}

export type TitleStyle = "poster" | "report";

export interface BookPage {
  layout: ChartLayout;
  x0: number;
  y0: number;
}

export interface PageSetup {
  pageW: number;
  pageH: number;
  margin: number;
  /** Printable width and height. */
  pw: number;
  ph: number;
  cols: number;
  rows: number;
  scale: number;
  /** The chart's origin on the poster. */
  x0: number;
  y0: number;
  posterW: number;
  posterH: number;
  title: string;
  titleSize: number;
  titleStyle: TitleStyle;
  count: number;
  book?: BookPage[];
  /**
   * Where each column (across) and row (down) of poster pages begins on the
   * poster, when pages overlap so that boxes an edge would cut lie whole on
   * the next page. Absent, the pages are the pw × ph tiles of an even grid.
   */
  tiles?: { across: number[]; down: number[] };
  /** The options to draw with, when they differ from the chart's. */
  drawOptions?: ChartOptions;
}

export interface ChartResult {
  kind: ChartKindId;
  layout: ChartLayout;
  pages: PageSetup;
  title: string;
  options: ChartOptions;
  message?: string;
  tooLarge?: boolean;
}
