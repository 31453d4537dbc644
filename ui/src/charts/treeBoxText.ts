// Where the words and pictures of a tree box go, and how much of a name
// fits: a name is shown whole whenever its measured width fits the room the
// box leaves it, and cut with "…" only when it does not, so no text ever
// runs past the edge of its box or under its colour marks. Sizes are in
// layout units; widths come from the caller, measured in the fonts the
// boxes are drawn with.

import { measureText } from "./engine/textMeasure";
import type { SizePreset } from "./layoutSizes";
import type { LayoutNode } from "./layoutTypes";
import { truncateText, twoLineName, type TextWidth } from "../persons/personDisplay";

export type BoxInterface = "modern" | "classic";

/** The fonts of a box: the name, the name of a child row, and the life span. */
export type BoxFont = "name" | "minorName" | "sub";

/** The drawn width of a text in one of the box fonts, in layout units. */
export type BoxTextWidth = (text: string, font: BoxFont) => number;

/** The photo square of a modern box or card. */
function modernPhotoSize(node: Pick<LayoutNode, "kind" | "h">): number {
  return node.kind === "card" ? Math.min(44, 0.36 * node.h) : Math.min(32, node.h - 20);
}

/** Where a box's portrait (or its silhouette or monogram) stands. */
export interface PhotoFrame {
  x: number;
  y: number;
  size: number;
  height: number;
}

export function photoFrame(node: Pick<LayoutNode, "kind" | "w" | "h">, ui: BoxInterface): PhotoFrame | null {
  if (node.kind === "minor") return null;
  if (ui === "modern") {
    const size = modernPhotoSize(node);
    return node.kind === "card" ? { x: (node.w - size) / 2, y: 0.11 * node.h, size, height: size } : { x: 11, y: (node.h - size) / 2, size, height: size };
  }
  return node.kind === "card" ? { x: (node.w - 44) / 2, y: 6, size: 44, height: 44 * 1.15 } : { x: 6, y: (node.h - 30 * 1.15) / 2, size: 30, height: 30 * 1.15 };
}

export interface BoxText {
  x: number;
  y: number;
  anchor: "start" | "middle" | "end";
  text: string;
}

/** The texts of a person's box, each placed and fitted. */
export interface BoxTexts {
  names: BoxText[];
  sub: BoxText | null;
}

// The left edge of the leftmost modern mark dot, measured from the box's left.
const modernMarksLeft = (node: Pick<LayoutNode, "w">, count: number) => node.w - 12 - (count - 1) * 11 - 4.5;
const MARK_CLEARANCE = 5;

/** The name and life span of a person's box, for `marks` colour marks drawn on it. */
export function boxTexts(node: LayoutNode, ui: BoxInterface, marks: number, width: BoxTextWidth): BoxTexts {
  const nameWidth: TextWidth = (text) => width(text, node.kind === "minor" ? "minorName" : "name");
  const subWidth: TextWidth = (text) => width(text, "sub");
  if (node.kind === "minor") {
    if (ui === "classic") return { names: [{ x: 10, y: node.h / 2 + 4, anchor: "start", text: truncateText(`${node.label}${node.sub ? `  ${node.sub}` : ""}`, node.w - 16, nameWidth) }], sub: null };
    // The life span stands at the right, left of the marks; the name takes what is left.
    const right = marks > 0 ? modernMarksLeft(node, marks) - MARK_CLEARANCE : node.w - 8;
    const span = node.sub ? truncateText(node.sub, right - 10, subWidth) : "";
    const nameRight = span ? right - subWidth(span) - 12 : right;
    return {
      names: [{ x: 10, y: node.h / 2 + 4, anchor: "start", text: truncateText(node.label, nameRight - 10, nameWidth) }],
      sub: span ? { x: right, y: node.h / 2 + 4, anchor: "end", text: span } : null,
    };
  }

  const frame = photoFrame(node, ui)!;
  if (node.kind === "card") {
    const room = node.w - (ui === "modern" ? 18 : 10);
    const nameTop = ui === "modern" ? frame.y + frame.size + 20 : 74;
    const gap = ui === "modern" ? 16 : 13;
    const lines = twoLineName(node.label, room, nameWidth);
    const names = lines.map((text, index) => ({ x: node.w / 2, y: nameTop + index * gap, anchor: "middle" as const, text }));
    const subY = ui === "modern" ? Math.min(nameTop + lines.length * gap, node.h - 10) : node.h - 10;
    return { names, sub: node.sub ? { x: node.w / 2, y: subY, anchor: "middle", text: truncateText(node.sub, room, subWidth) } : null };
  }

  // Boxes: the portrait at the left, the name over the life span beside it.
  const x = ui === "modern" ? frame.x + frame.size + 8 : 42;
  const right = node.w - (ui === "modern" ? 10 : 6);
  // Modern dots sit along the top, level with the name.
  const nameRight = ui === "modern" && marks > 0 ? Math.min(right, modernMarksLeft(node, marks) - MARK_CLEARANCE) : right;
  const nameY = node.sub ? node.h / 2 - 3 : node.h / 2 + 4;
  return {
    names: [{ x, y: nameY, anchor: "start", text: truncateText(node.label, nameRight - x, nameWidth) }],
    sub: node.sub ? { x, y: nameY + (ui === "modern" ? 16 : 13), anchor: "start", text: truncateText(node.sub, right - x, subWidth) } : null,
  };
}

/** An empty slot: the frame drawn, its label, and the silhouette the classic interface shows. */
export interface SlotDrawing {
  frame: { x: number; y: number; w: number; h: number };
  label: BoxText;
  photo: PhotoFrame | null;
}

/**
 * Modern slots are a lighter box inside the slot's place (at the bottom of
 * a card's, centred in a box's); classic ones fill it, with a silhouette of
 * the slot's sex where a portrait would stand.
 */
export function slotDrawing(node: LayoutNode, ui: BoxInterface, width: BoxTextWidth): SlotDrawing {
  const fit = (text: string, room: number) => truncateText(text, room, (line) => width(line, node.kind === "minor" ? "minorName" : "name"));
  if (ui === "modern") {
    const h = node.kind === "card" ? Math.min(40, node.h) : node.kind === "box" ? Math.min(34, node.h) : node.h;
    const y = node.kind === "card" ? node.h - h : (node.h - h) / 2;
    const label = fit(modernSlotLabel(node.label), node.w - 16);
    return { frame: { x: 0, y, w: node.w, h }, label: { x: node.w / 2, y: y + h / 2 + 4, anchor: "middle", text: label }, photo: null };
  }
  const frame = { x: 0, y: 0, w: node.w, h: node.h };
  const photo = photoFrame(node, ui);
  if (node.kind === "card") return { frame, label: { x: node.w / 2, y: 74, anchor: "middle", text: fit(node.label, node.w - 10) }, photo };
  const x = node.kind === "box" ? 42 : 10;
  return { frame, label: { x, y: node.h / 2 + 4, anchor: "start", text: fit(node.label, node.w - x - 6) }, photo };
}

/** "Add Father" reads "Add father" in the modern interface. */
export function modernSlotLabel(label: string): string {
  return label.replace(/^Add (\S+)/, (_text, word: string) => `Add ${word.toLowerCase()}`);
}

/** The font sizes the style sheet gives the box texts, for widths measured without a page. */
export const BOX_FONT_SIZES: Record<SizePreset, Record<BoxFont, number>> = {
  classic: { name: 12, minorName: 11, sub: 11 },
  comfortable: { name: 14, minorName: 13, sub: 12 },
  compact: { name: 13, minorName: 12, sub: 11 },
};

/** Widths from the fixed Helvetica table, where no page can measure the drawn fonts. */
export function tableBoxTextWidth(sizes: Record<BoxFont, number>): BoxTextWidth {
  return (text, font) => measureText(text, { size: sizes[font], bold: false, serif: false });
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
