// The size rules of the resizable panel layout: columns of a deck and the
// two halves of a split, what is stored for them, and how the splitters
// move them by pointer and keyboard. The components only apply these.

import { readLocal, writeLocal } from "../prefs/localStore";

const LAYOUT_KEY_PREFIX = "quorvel.layout.v1.";
const PANEL_GAP = 9;
const KEY_STEP = 16;
const KEY_STEP_LARGE = 64;
const MIN_FRACTION = 0.05;
const MAX_FRACTION = 0.95;

export interface PanelColumn {
  label: string;
  min: number;
  size?: number;
  max?: number;
}

// A stored object's members that are finite numbers of at least 0.
function storedNumbers(layoutId: string): Record<string, number> {
  let parsed: unknown;
  try {
    parsed = JSON.parse(readLocal(LAYOUT_KEY_PREFIX + layoutId) ?? "null");
  } catch {
    return {};
  }
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return {};
  const numbers: Record<string, number> = {};
  for (const [key, value] of Object.entries(parsed))
    if (typeof value === "number" && Number.isFinite(value) && value >= 0) numbers[key] = value;
  return numbers;
}

export function storedColumnWidths(layoutId: string): Record<string, number> {
  return storedNumbers(layoutId);
}

export function storedFraction(layoutId: string, fallback: number): number {
  const fraction = storedNumbers(layoutId).fraction;
  return fraction !== undefined && fraction > 0 && fraction < 1 ? fraction : fallback;
}

/** Stores the sized columns' widths (or a split's fraction). */
export function storeSizes(layoutId: string, sizes: Record<string, number>): void {
  writeLocal(LAYOUT_KEY_PREFIX + layoutId, JSON.stringify(sizes));
}

export function clampSize(value: number, min: number, max: number = Infinity): number {
  return Math.round(Math.min(Math.max(value, min), Math.max(min, max)));
}

/** Sized columns at their stored (else own) width within their limits; flexible ones 0. */
export function initialWidths(columns: readonly PanelColumn[], stored: Record<string, number>): number[] {
  return columns.map((column, index) =>
    column.size === undefined ? 0 : clampSize(stored[String(index)] ?? column.size, column.min, column.max),
  );
}

export function sizesToStore(columns: readonly PanelColumn[], widths: readonly number[]): Record<string, number> {
  const sizes: Record<string, number> = {};
  columns.forEach((column, index) => {
    if (column.size !== undefined) sizes[String(index)] = widths[index] ?? column.size;
  });
  return sizes;
}

/**
 * The column a splitter before child `child` resizes: the sized one on its
 * left, else the sized one on its right (dragged the other way); null when
 * neither is sized.
 */
export function splitterTarget(columns: readonly PanelColumn[], child: number): { column: number; inverted: boolean } | null {
  if (columns[child - 1]?.size !== undefined) return { column: child - 1, inverted: false };
  if (columns[child]?.size !== undefined) return { column: child, inverted: true };
  return null;
}

/** The most a column may take of the container's inner width beside the others. */
export function columnMaximum(columns: readonly PanelColumn[], widths: readonly number[], resized: number, innerWidth: number): number {
  const column = columns[resized]!;
  if (!(innerWidth > 0)) return column.max ?? Infinity;
  const others = columns.reduce(
    (sum, other, index) => (index === resized ? sum : sum + (other.size !== undefined ? (widths[index] ?? 0) : other.min)),
    0,
  );
  const room = innerWidth - PANEL_GAP * (columns.length - 1) - others;
  return Math.min(column.max ?? Infinity, Math.max(column.min, room));
}

export type SplitterKeyResult = { size: number } | "reset" | null;

/** What a key on a focused splitter does to the size it controls. */
export function splitterKey(key: string, shift: boolean, size: number, min: number, max: number, inverted = false): SplitterKeyResult {
  const step = (shift ? KEY_STEP_LARGE : KEY_STEP) * (inverted ? -1 : 1);
  switch (key) {
    case "ArrowRight":
    case "ArrowDown":
      return { size: clampSize(size + step, min, max) };
    case "ArrowLeft":
    case "ArrowUp":
      return { size: clampSize(size - step, min, max) };
    case "Home":
      return { size: min };
    case "End":
      return Number.isFinite(max) ? { size: max } : null;
    case "Enter":
      return "reset";
    default:
      return null;
  }
}

/** The grid template of a deck, through "--deck-columns". */
export function deckColumns(columns: readonly PanelColumn[], widths: readonly number[]): string {
  return columns
    .map((column, index) => `minmax(${column.min}px, ${column.size === undefined ? "1fr" : `${widths[index] ?? column.size}px`})`)
    .join(` ${PANEL_GAP}px `);
}

/** The first pane's height, through "--split-first". */
export function splitFirst(fraction: number): string {
  return `calc((100% - ${PANEL_GAP}px) * ${fraction.toFixed(4)})`;
}

/** The fraction a dragged first-pane height gives of the available height. */
export function splitFractionOf(height: number, available: number): number {
  if (!(available > 0)) return MIN_FRACTION;
  return Math.min(MAX_FRACTION, Math.max(MIN_FRACTION, height / available));
}

/** The limits of the first pane's height: at least its minimum, leaving the second its own. */
export function splitLimits(innerHeight: number, firstMin: number, secondMin: number): { available: number; max: number } {
  const available = innerHeight - PANEL_GAP;
  return { available, max: Math.max(firstMin, available - secondMin) };
}
