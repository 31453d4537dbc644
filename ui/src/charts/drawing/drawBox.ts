// One chart box as an SVG group: its shadow and shape, the relationship
// label above it, the portrait or silhouette, and its text lines. A box of a
// person carries its id and key so the viewer can tell which was clicked.

import type { BoxLine } from "../engine/boxContent";
import type { ChartBox } from "../engine/chartLayout";
import { boxStyle, type BoxShape } from "./boxStyle";
import type { DrawContext } from "./drawContext";
import { escapeSvg, fontAttributes, svgNumber as n } from "./svgText";

const HIGHLIGHT = "#1f6fd1";

interface Area {
  x: number;
  y: number;
  w: number;
  h: number;
}

function shapeSvg(shape: BoxShape, { x, y, w, h }: Area, paint: string): string {
  if (shape === "bevel") {
    const cut = Math.min(6, h / 4, w / 4);
    const corners: [number, number][] = [
      [x + cut, y], [x + w - cut, y], [x + w, y + cut], [x + w, y + h - cut],
      [x + w - cut, y + h], [x + cut, y + h], [x, y + h - cut], [x, y + cut],
    ];
    return `<polygon points="${corners.map(([px, py]) => `${n(px)},${n(py)}`).join(" ")}" ${paint}/>`;
  }
  const radius = shape === "rounded" ? 4 : shape === "pill" ? Math.min(h / 2, w / 2, 10) : 0;
  const corner = radius > 0 ? ` rx="${n(radius)}"` : "";
  return `<rect x="${n(x)}" y="${n(y)}" width="${n(w)}" height="${n(h)}"${corner} ${paint}/>`;
}

function outlineSvg(box: ChartBox, context: DrawContext): string {
  const style = boxStyle(box, context.options);
  const highlighted = context.highlight === box.key;
  const parts: string[] = [];
  if (style.shadow) parts.push(shapeSvg(style.shape, { ...box, x: box.x + 1.8, y: box.y + 1.8 }, 'fill="#000000" opacity="0.22"'));
  const width = highlighted ? Math.max(2, 2 * style.borderWidth) : style.borderStyle === "none" ? 0 : style.borderWidth;
  let paint = `fill="${style.fill}"`;
  if (width > 0) {
    paint += ` stroke="${highlighted ? HIGHLIGHT : style.border}" stroke-width="${n(width)}"`;
    const dashed = style.borderStyle === "dashed" || box.duplicate !== undefined;
    const dash = highlighted ? null : style.borderStyle === "dotted" ? "0.75 1.5" : dashed ? "2 1.5" : null;
    if (dash) paint += ` stroke-dasharray="${dash}"`;
  }
  parts.push(shapeSvg(style.shape, box, paint));
  return parts.join("");
}

function silhouetteSvg({ x, y, w, h }: Area): string {
  const shoulders = `M${n(x + 0.12 * w)},${n(y + h)} C${n(x + 0.12 * w)},${n(y + 0.6 * h)} ${n(x + 0.88 * w)},${n(y + 0.6 * h)} ${n(x + 0.88 * w)},${n(y + h)} Z`;
  return (
    `<rect x="${n(x)}" y="${n(y)}" width="${n(w)}" height="${n(h)}" fill="#e3e3e3"/>` +
    `<circle cx="${n(x + w / 2)}" cy="${n(y + 0.36 * h)}" r="${n(0.2 * w)}" fill="#8d8d8d"/>` +
    `<path d="${shoulders}" fill="#8d8d8d"/>`
  );
}

function pictureSvg(box: ChartBox, area: Area, context: DrawContext): string {
  const portrait = box.personId === null || box.masked ? undefined : context.portraits.get(box.personId);
  if (portrait !== undefined) {
    const fit = context.crop ? "xMidYMin slice" : "xMidYMid meet";
    const url = escapeSvg(portrait);
    return `<image x="${n(area.x)}" y="${n(area.y)}" width="${n(area.w)}" height="${n(area.h)}" preserveAspectRatio="${fit}" href="${url}" xlink:href="${url}"/>`;
  }
  return context.options.useSilhouettes && box.personId !== null ? silhouetteSvg(area) : "";
}

function lineFont(line: BoxLine, context: DrawContext): string {
  return fontAttributes({ ...context.fonts[line.el], size: line.size, bold: line.bold });
}

function lineText(line: BoxLine, context: DrawContext): string {
  if (!line.runs) return escapeSvg(line.text);
  return line.runs
    .map((run, index) => `<tspan ${context.fontAttrs[run.el]}>${escapeSvg(index === 0 ? run.text : ` ${run.text}`)}</tspan>`)
    .join("");
}

function textLinesSvg(box: ChartBox, textStart: number, context: DrawContext): string {
  const { padding, labelWidth } = context.metrics;
  const right = (box.split === undefined ? box.x + box.w : box.x + box.split) - padding;
  const centred = context.options.content === "name" || context.options.content === "years";
  const border = boxStyle(box, context.options).border;
  const parts: string[] = [];
  let position = box.y + padding;
  box.lines.forEach((line, index) => {
    position += line.size * 1.18;
    const baseline = position - 0.25 * line.size;
    if (centred) {
      parts.push(`<text x="${n((textStart + right) / 2)}" y="${n(baseline)}" ${lineFont(line, context)} text-anchor="middle">${escapeSvg(line.text)}</text>`);
    } else {
      let x = textStart;
      if (line.label !== undefined) {
        parts.push(`<text x="${n(x)}" y="${n(baseline)}" ${context.fontAttrs.detail}>${escapeSvg(line.label)}</text>`);
        x += labelWidth;
      }
      parts.push(`<text x="${n(x)}" y="${n(baseline)}" ${lineFont(line, context)}>${lineText(line, context)}</text>`);
      const next = box.lines[index + 1];
      if (line.el === "name" && next !== undefined && next.el !== "name") {
        const ruleY = baseline + 1;
        parts.push(`<line x1="${n(textStart)}" y1="${n(ruleY)}" x2="${n(right)}" y2="${n(ruleY)}" stroke="${border}" stroke-width="0.75"/>`);
        position += 2;
      }
    }
  });
  return parts.join("");
}

export function boxSvg(box: ChartBox, context: DrawContext): string {
  const { padding } = context.metrics;
  const parts: string[] = [];
  if (!box.noBorder) parts.push(outlineSvg(box, context));
  if (box.label !== undefined) parts.push(`<text x="${n(box.x)}" y="${n(box.y - 4)}" ${context.fontAttrs.label}>${escapeSvg(box.label)}</text>`);
  let textStart = box.x + padding;
  if (box.photo) {
    const w = context.options.pictureWidth * 72;
    parts.push(pictureSvg(box, { x: box.x + padding, y: box.y + padding, w, h: 1.15 * w }, context));
    textStart += w + padding;
  }
  parts.push(textLinesSvg(box, textStart, context));
  const data = box.personId === null ? "" : ` data-person="${box.personId}" data-key="${escapeSvg(box.key)}"`;
  return `<g${data}>${parts.join("")}</g>`;
}
