// The row labels of vertical pedigree and hourglass charts: "Parents",
// "Grandparents", "Great-Grandparents", "2nd Great-Grandparents", … above
// the primary person, and the same with children below.

import type { ChartBox, ChartText } from "../engine/chartLayout";
import { chartFont } from "../engine/chartFonts";
import type { ChartOptions } from "../engine/chartOptions";
import { smallest } from "./manyValues";

function englishOrdinal(n: number): string {
  const hundred = n % 100;
  if (hundred >= 11 && hundred <= 13) return `${n}th`;
  return `${n}${["th", "st", "nd", "rd"][n % 10] ?? "th"}`;
}

export function generationLabel(row: number): string {
  const [one, two] = row < 0 ? ["Parents", "Grandparents"] : ["Children", "Grandchildren"];
  const k = Math.abs(row);
  if (k === 1) return one;
  if (k === 2) return two;
  const great = k === 3 ? "Great" : `${englishOrdinal(k - 2)} Great`;
  return `${great}-${two}`;
}

export function generationLabels(boxes: readonly ChartBox[], rowPositions: ReadonlyMap<number, number>, options: ChartOptions): ChartText[] {
  if (boxes.length === 0) return [];
  const font = chartFont(options, "label", { bold: true });
  const leftmost = smallest(boxes.map((box) => box.x));
  return [...rowPositions.entries()]
    .filter(([row]) => row !== 0)
    .sort(([a], [b]) => a - b)
    .map(([row, position]) => ({
      x: leftmost - 1.5 * font.size,
      y: position + 0.35 * font.size,
      text: generationLabel(row),
      size: font.size,
      bold: font.bold,
      anchor: "end" as const,
      el: "label" as const,
    }));
}
