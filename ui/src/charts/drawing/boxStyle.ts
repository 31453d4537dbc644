// How a box looks: its type (empty, root, or by sex) and its style, the
// defaults from the chart's options with the stored per-type overrides laid
// over them. Overrides come from the tree file, so each value is taken only
// in a valid form.

import type { ChartBox } from "../engine/chartLayout";
import { isHexColor, isPlainObject, type ChartOptions } from "../engine/chartOptions";

type BoxType = "empty" | "root" | "male" | "female" | "unknown";
export type BoxShape = "rectangle" | "rounded" | "pill" | "bevel";
type BorderStyle = "solid" | "dashed" | "dotted" | "none";

export interface BoxStyle {
  shape: BoxShape;
  fill: string;
  border: string;
  borderWidth: number;
  borderStyle: BorderStyle;
  shadow: boolean;
}

const SHAPES: readonly BoxShape[] = ["rectangle", "rounded", "pill", "bevel"];
const BORDER_STYLES: readonly BorderStyle[] = ["solid", "dashed", "dotted", "none"];
const SEX_FILLS = { male: "#dbe7f6", female: "#f7dfe8", unknown: "#ececec" } as const;

const sexType = (sex: string): "male" | "female" | "unknown" => (sex === "Male" ? "male" : sex === "Female" ? "female" : "unknown");

function boxType(box: Pick<ChartBox, "empty" | "root" | "sex">): BoxType {
  if (box.empty) return "empty";
  return box.root ? "root" : sexType(box.sex);
}

const oneOf = <T extends string>(list: readonly T[], value: unknown): value is T => list.includes(value as T);

function withOverride(style: BoxStyle, stored: unknown): BoxStyle {
  if (!isPlainObject(stored)) return style;
  const next = { ...style };
  if (oneOf(SHAPES, stored.shape)) next.shape = stored.shape;
  if (isHexColor(stored.fill)) next.fill = stored.fill;
  if (isHexColor(stored.border)) next.border = stored.border;
  if (typeof stored.borderWidth === "number" && Number.isFinite(stored.borderWidth)) next.borderWidth = Math.min(12, Math.max(0, stored.borderWidth));
  if (oneOf(BORDER_STYLES, stored.borderStyle)) next.borderStyle = stored.borderStyle;
  if (typeof stored.shadow === "boolean") next.shadow = stored.shadow;
  return next;
}

export function boxStyle(box: Pick<ChartBox, "empty" | "root" | "sex">, options: ChartOptions): BoxStyle {
  const type = boxType(box);
  const bySex = sexType(box.sex);
  const base: BoxStyle = {
    shape: options.roundedBoxes ? "rounded" : "rectangle",
    fill: options.colorBySex && type !== "empty" ? SEX_FILLS[bySex] : "#ffffff",
    border: "#000000",
    borderWidth: options.boxBorder,
    borderStyle: type === "empty" ? "dashed" : "solid",
    shadow: false,
  };
  const overrides = type === "root" ? [options.boxStyles[bySex], options.boxStyles.root] : [options.boxStyles[type]];
  return overrides.reduce<BoxStyle>(withOverride, base);
}
