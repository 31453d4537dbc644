// The fonts of a chart's five text elements and the box metrics derived
// from them. Every size is in points and kept within 4–72, so a stored
// override can neither vanish nor swamp the page.

import { isHexColor, type ChartOptions } from "./chartOptions";

export type ChartElement = "title" | "name" | "detail" | "place" | "label";

export interface ChartFont {
  size: number;
  bold: boolean;
  italic: boolean;
  color: string;
}

const clampSize = (size: number) => Math.min(72, Math.max(4, size));

function sizeOf(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) ? clampSize(value) : null;
}

function override(options: ChartOptions, element: ChartElement) {
  const entry = options.fonts[element];
  return typeof entry === "object" && entry !== null ? entry : {};
}

function defaultFont(options: ChartOptions, element: ChartElement): ChartFont {
  const base = options.fontSize;
  const detail = sizeOf(override(options, "detail").size) ?? Math.max(5, base - 1);
  const sizes: Record<ChartElement, [number, boolean]> = {
    title: [Math.max(9, 1.25 * base), true],
    name: [base, true],
    detail: [detail, false],
    place: [detail, false],
    label: [base, false],
  };
  const [size, bold] = sizes[element];
  return { size, bold, italic: false, color: "#000000" };
}

/** The font of an element: the default, the caller's adjustment, then the chart's own override. */
export function chartFont(options: ChartOptions, element: ChartElement, adjust: Partial<ChartFont> = {}): ChartFont {
  const font = { ...defaultFont(options, element), ...adjust };
  const stored = override(options, element);
  return {
    size: sizeOf(stored.size) ?? font.size,
    bold: typeof stored.bold === "boolean" ? stored.bold : font.bold,
    italic: typeof stored.italic === "boolean" ? stored.italic : font.italic,
    color: isHexColor(stored.color) ? stored.color : font.color,
  };
}

export interface BoxMetrics {
  nameSize: number;
  nameBold: boolean;
  detailSize: number;
  detailBold: boolean;
  placeSize: number;
  placeBold: boolean;
  lineGap: number;
  padding: number;
  maxTextWidth: number;
  minBoxWidth: number;
  labelWidth: number;
  serif: boolean;
}

export const LINE_GAP = 1.18;

export function boxMetrics(options: ChartOptions): BoxMetrics {
  const base = options.fontSize;
  const [name, detail, place] = (["name", "detail", "place"] as const).map((element) => chartFont(options, element)) as [
    ChartFont,
    ChartFont,
    ChartFont,
  ];
  const n = Math.max(base, name.size);
  return {
    nameSize: name.size,
    nameBold: name.bold,
    detailSize: detail.size,
    detailBold: detail.bold,
    placeSize: place.size,
    placeBold: place.bold,
    lineGap: LINE_GAP,
    padding: Math.max(3, 0.45 * base),
    maxTextWidth: 15 * n,
    minBoxWidth: 8 * n,
    labelWidth: 1.4 * detail.size,
    serif: options.fontFamily === "serif",
  };
}
