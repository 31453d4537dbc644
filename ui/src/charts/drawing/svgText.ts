// The small pieces every chart SVG is written with: numbers in their
// shortest two-decimal form, escaped text, font attributes and ids that
// never repeat within a document.

import type { ChartFont } from "../engine/chartFonts";

/** A number rounded to two decimals in its shortest form ("12.5", "3", "-0.25"). */
export function svgNumber(value: number): string {
  const rounded = Math.round(value * 100) / 100;
  return String(Object.is(rounded, -0) ? 0 : rounded);
}

/** The chart scale in six significant digits; a positive scale that would vanish is refused. */
export function svgScale(scale: number): string {
  const written = String(Number(scale.toPrecision(6)));
  if (scale > 0 && Number(written) === 0) throw new Error(`chart scale ${scale} cannot be written`);
  return written;
}

export function escapeSvg(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

export function fontAttributes(font: ChartFont): string {
  const parts = [`font-size="${svgNumber(font.size)}"`];
  if (font.bold) parts.push('font-weight="bold"');
  if (font.italic) parts.push('font-style="italic"');
  if (font.color !== "#000000") parts.push(`fill="${font.color}"`);
  return parts.join(" ");
}

export const fontFamilyOf = (serif: boolean) => (serif ? "NotoSerif, Noto Serif, Georgia, serif" : "Roboto, Helvetica, Arial, sans-serif");

let nextId = 0;
/** An id with the given prefix that no earlier call has handed out. */
export function uniqueSvgId(prefix: "chart-bg-" | "chart-clip-"): string {
  nextId += 1;
  return `${prefix}${nextId}`;
}

export const translate = (x: number, y: number) => `translate(${svgNumber(x)},${svgNumber(y)})`;
