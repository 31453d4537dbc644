// The chart as a PNG picture: the whole-chart SVG through the one PNG
// renderer of the export protocol, so a poster past the side or pixel
// limits is drawn smaller instead of refused.

import { renderSvgToPng } from "../../exporting/chartSvg";
import type { ChartResult } from "../engine/chartLayout";
import { posterSize, renderPosterSvg } from "./chartSvg";
import type { DrawInputs } from "./drawContext";

export function chartPngBytes(chart: ChartResult, inputs: Omit<DrawInputs, "highlight">): Promise<Uint8Array> {
  const size = posterSize(chart.pages);
  return renderSvgToPng(renderPosterSvg(chart.layout, chart.pages, chart.options, inputs), size.width, size.height);
}
