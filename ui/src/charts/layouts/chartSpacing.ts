// The gaps of a chart layout and the three ways its rows run. Layouts work
// in (across, along) coordinates, along being the direction of the rows;
// the orientation turns them into page points.

import type { ChartOptions } from "../engine/chartOptions";

const GENERATION_CAP = 15;

export const capGenerations = (count: number) => Math.min(GENERATION_CAP, Math.max(0, Math.round(count)));

export interface ChartSpacing {
  /** Between the boxes of one family. */
  cross: number;
  /** Between families. */
  family: number;
  /** Between generations. */
  row: number;
  /** Between spouses. */
  spouse: number;
}

export function chartSpacing(options: ChartOptions, horizontal: boolean): ChartSpacing {
  const s = options.fontSize;
  const g = options.spacing === "squished" ? 0.5 * s : 1.2 * s;
  const spacing = { cross: g, family: g, row: horizontal ? 1.1 * s : 2.6 * s, spouse: 1.4 * s };
  if (options.spacing !== "custom") return spacing;
  const custom = (value: number | null, computed: number) =>
    typeof value === "number" && Number.isFinite(value) ? Math.min(720, Math.max(0, value)) : computed;
  const { box, family, generation, spouse } = options.customSpacing;
  return {
    cross: custom(box, spacing.cross),
    family: custom(family, spacing.family),
    row: custom(generation, spacing.row),
    spouse: custom(spouse, spacing.spouse),
  };
}

export type Orientation = "vertical" | "leftward" | "rightward";

export const isHorizontal = (orientation: Orientation) => orientation !== "vertical";

/** The page point of an (across, along) point. */
export function toPoint(orientation: Orientation, across: number, along: number): [number, number] {
  if (orientation === "vertical") return [across, along];
  return orientation === "leftward" ? [-along, across] : [along, across];
}

/** A box's extent across the rows and its depth along them. */
export function boxExtent(orientation: Orientation, box: { w: number; h: number }): { across: number; along: number } {
  return isHorizontal(orientation) ? { across: box.h, along: box.w } : { across: box.w, along: box.h };
}
