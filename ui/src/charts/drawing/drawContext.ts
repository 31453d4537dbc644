// What every drawing call needs besides the items themselves: the options
// drawn with, the portraits, the highlighted box and the fonts and metrics
// worked out once per drawing.

import { boxMetrics, chartFont, type BoxMetrics, type ChartElement, type ChartFont } from "../engine/chartFonts";
import type { PageSetup } from "../engine/chartLayout";
import { isHexColor, type ChartOptions } from "../engine/chartOptions";
import { fontAttributes } from "./svgText";

export interface DrawInputs {
  /** Person id → image URL. */
  portraits: ReadonlyMap<number, string>;
  highlight?: string | null;
  crop: boolean;
}

export interface DrawContext {
  options: ChartOptions;
  portraits: ReadonlyMap<number, string>;
  highlight: string | null;
  crop: boolean;
  metrics: BoxMetrics;
  fonts: Record<ChartElement, ChartFont>;
  fontAttrs: Record<ChartElement, string>;
  lineColor: string;
}

const ELEMENTS: readonly ChartElement[] = ["title", "name", "detail", "place", "label"];

export function drawContext(setup: PageSetup, chartOptions: ChartOptions, inputs: DrawInputs): DrawContext {
  const options = setup.drawOptions ?? chartOptions;
  const fonts = Object.fromEntries(ELEMENTS.map((element) => [element, chartFont(options, element)])) as Record<ChartElement, ChartFont>;
  const fontAttrs = Object.fromEntries(ELEMENTS.map((element) => [element, fontAttributes(fonts[element])])) as Record<ChartElement, string>;
  return {
    options,
    portraits: inputs.portraits,
    highlight: inputs.highlight ?? null,
    crop: inputs.crop,
    metrics: boxMetrics(options),
    fonts,
    fontAttrs,
    lineColor: isHexColor(options.lineColor) ? options.lineColor : "#000000",
  };
}
