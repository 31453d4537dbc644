// The lines joining the boxes and the free texts of a chart (generation
// labels, continuation notes, the relationship sentence).

import type { ChartLine, ChartText } from "../engine/chartLayout";
import type { DrawContext } from "./drawContext";
import { escapeSvg, fontAttributes, svgNumber as n } from "./svgText";

const pointList = (points: readonly [number, number][]) => points.map(([x, y]) => `${n(x)},${n(y)}`);

export function lineSvg(line: ChartLine, context: DrawContext): string {
  const stroke = `fill="none" stroke="${context.lineColor}" stroke-width="${n(context.options.lineWidth)}"`;
  const points = line.points;
  if (line.curve && points.length === 4) {
    const [start, ...controls] = pointList(points);
    return `<path d="M${start} C${controls.join(" ")}" ${stroke}/>`;
  }
  if (line.double && points.length === 2) {
    const [[x1, y1], [x2, y2]] = points as [[number, number], [number, number]];
    const length = Math.hypot(x2 - x1, y2 - y1) || 1;
    // Offsets at right angles to the line, 1.3 points to each side.
    const [dx, dy] = [(-(y2 - y1) / length) * 1.3, ((x2 - x1) / length) * 1.3];
    return [1, -1]
      .map((side) => `<line x1="${n(x1 + side * dx)}" y1="${n(y1 + side * dy)}" x2="${n(x2 + side * dx)}" y2="${n(y2 + side * dy)}" ${stroke}/>`)
      .join("");
  }
  const dash = line.dotted ? ' stroke-dasharray="1 2"' : "";
  const [start, ...rest] = pointList(points);
  return `<path d="M${start}${rest.map((point) => ` L${point}`).join("")}" ${stroke}${dash}/>`;
}

export function textSvg(text: ChartText, context: DrawContext): string {
  const font = fontAttributes({ ...context.fonts[text.el], size: text.size, bold: text.bold, italic: text.italic ?? context.fonts[text.el].italic });
  const anchor = text.anchor === "start" ? "" : ` text-anchor="${text.anchor}"`;
  return `<text x="${n(text.x)}" y="${n(text.y)}" ${font}${anchor}>${escapeSvg(text.text)}</text>`;
}
