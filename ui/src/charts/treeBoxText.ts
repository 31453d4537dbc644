// How much of a name fits in a tree box, and where a box's colour marks go,
// for each interface. Lengths are in characters, sizes in layout units.

import type { LayoutNode } from "./layoutTypes";
import { truncateText, twoLineName } from "../people/personDisplay";

export type BoxInterface = "modern" | "classic";

/** The name lines of a box. */
export function boxNameLines(node: LayoutNode, ui: BoxInterface): string[] {
  if (node.kind === "minor") {
    const classic = `${node.label}${node.sub ? `  ${node.sub}` : ""}`;
    if (ui === "classic") return [truncateText(classic, 26)];
    return [truncateText(node.label, Math.max(8, Math.floor((node.w - 20 - (node.sub ? 78 : 0)) / 6.6)))];
  }
  if (node.kind === "card") {
    const length = ui === "classic" ? 17 : Math.max(8, Math.floor((node.w - 18) / 7.4));
    return twoLineName(node.label, length);
  }
  if (ui === "classic") return [truncateText(node.label, 20)];
  return [truncateText(node.label, Math.max(8, Math.floor((node.w - modernPhotoSize(node) - 36) / 7.6)))];
}

/** The photo square of a modern box or card. */
export function modernPhotoSize(node: Pick<LayoutNode, "kind" | "h">): number {
  return node.kind === "card" ? Math.min(44, 0.36 * node.h) : Math.min(32, node.h - 20);
}

/** "Add Father" reads "Add father" in the modern interface. */
export function modernSlotLabel(label: string): string {
  return label.replace(/^Add (\S+)/, (_text, word: string) => `Add ${word.toLowerCase()}`);
}

export interface MarkDot {
  cx: number;
  cy: number;
  r: number;
}

export interface MarkStrip {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** Modern marks: dots from the right edge, 12 from the top (mid height for child rows). */
export function modernMarkDots(node: Pick<LayoutNode, "kind" | "w" | "h">, count: number): MarkDot[] {
  const cy = node.kind === "minor" ? node.h / 2 : 12;
  return Array.from({ length: count }, (_, index) => ({ cx: node.w - 12 - index * 11, cy, r: 4.5 }));
}

/** Classic marks: a strip along the bottom edge shared equally by the colours. */
export function classicMarkStrips(node: Pick<LayoutNode, "kind" | "w" | "h">, count: number): MarkStrip[] {
  if (count === 0) return [];
  const start = node.kind === "box" ? 36 : 0.5;
  const width = (node.w - start) / count;
  return Array.from({ length: count }, (_, index) => ({ x: start + index * width, y: node.h - 5, w: width, h: 5 }));
}

/** The hover tag goes above a selected box or one in the canvas's lower half, else below. */
export function markTagAbove(selected: boolean, boxScreenTop: number, boxScreenHeight: number, canvasHeight: number): boolean {
  return selected || boxScreenTop + boxScreenHeight / 2 > canvasHeight / 2;
}

export const MARK_TAG_MIN_WIDTH = 190;
export const MARK_TAG_SHOW_MS = 450;
export const MARK_TAG_HIDE_MS = 250;
export const DOUBLE_CLICK_MS = 800;
