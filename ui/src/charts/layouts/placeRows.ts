// Laying the placed nodes out in rows and routing the lines between them:
// elbows (or straight lines and curves) between generations, spines for
// stacked children, double lines between spouses. Then the chart is moved
// so its bounding box starts at the origin.

import type { ChartBox, ChartLayout, ChartLine, ChartText } from "../engine/chartLayout";
import { LINE_GAP, type BoxMetrics } from "../engine/chartFonts";
import { boxExtent, isHorizontal, toPoint, type ChartSpacing, type Orientation } from "./chartSpacing";
import { boxAt, type ChartNode, type NodeLink } from "./treeNodes";
import { largest, pushAll, smallest } from "./manyValues";

export type NodeAlignment = "top" | "center" | "bezier" | "straight";

export interface RowSettings {
  orientation: Orientation;
  spacing: ChartSpacing;
  metrics: BoxMetrics;
  /** Every row as deep as the deepest (vertical charts). */
  uniformRows: boolean;
  align: NodeAlignment;
}

export interface PlacedRows {
  boxes: ChartBox[];
  lines: ChartLine[];
  /** Each row's position along the rows. */
  rowPositions: Map<number, number>;
}

function rowPositions(nodes: readonly ChartNode[], settings: RowSettings): { positions: Map<number, number>; depths: Map<number, number> } {
  const depths = new Map<number, number>();
  for (const node of nodes) {
    const depth = (node.off ?? 0) + boxExtent(settings.orientation, node.box).along;
    depths.set(node.row, Math.max(depths.get(node.row) ?? 0, depth));
  }
  if (settings.uniformRows) {
    const deepest = largest(depths.values(), 0);
    for (const row of depths.keys()) depths.set(row, deepest);
  }
  const rows = [...depths.keys()];
  const positions = new Map<number, number>();
  if (rows.length === 0) return { positions, depths };
  const [low, high] = [smallest(rows), largest(rows)];
  const start = rows.includes(0) ? 0 : low;
  const depthOf = (row: number) => depths.get(row) ?? 0;
  positions.set(start, 0);
  for (let row = start + 1; row <= high; row++)
    positions.set(row, positions.get(row - 1)! + depthOf(row - 1) / 2 + settings.spacing.row + depthOf(row) / 2);
  for (let row = start - 1; row >= low; row--)
    positions.set(row, positions.get(row + 1)! - depthOf(row + 1) / 2 - settings.spacing.row - depthOf(row) / 2);
  return { positions, depths };
}

export function placeRows(nodes: readonly ChartNode[], links: readonly NodeLink[], spouseLinks: readonly [ChartNode, ChartNode][], settings: RowSettings): PlacedRows {
  const { orientation, metrics } = settings;
  const { positions, depths } = rowPositions(nodes, settings);
  const extent = (node: ChartNode) => boxExtent(orientation, node.box);
  const along = new Map<ChartNode, number>();
  for (const node of nodes) {
    const row = positions.get(node.row)!;
    along.set(node, node.off === null ? row : row - depths.get(node.row)! / 2 + node.off + extent(node).along / 2);
  }
  const at = (node: ChartNode) => along.get(node)!;
  const attach = (node: ChartNode) => {
    if (!isHorizontal(orientation) || settings.align !== "top") return node.c;
    const leading = node.box.lines.findIndex((line) => line.el !== "name");
    const nameLines = leading < 0 ? node.box.lines : node.box.lines.slice(0, leading);
    const down = metrics.padding + nameLines.reduce((sum, line) => sum + line.size, 0) * LINE_GAP + 1;
    return node.c - extent(node).across / 2 + Math.min(down, extent(node).across);
  };
  const line = (points: [number, number][], extra: Partial<ChartLine> = {}): ChartLine => ({
    points: points.map(([a, b]) => toPoint(orientation, a, b)),
    ...extra,
  });

  const lines: ChartLine[] = [];
  for (const link of links) {
    if (link.from.length === 0 || link.to.length === 0) continue;
    if (link.kind === "stack") {
      pushAll(lines, stackLines(link, at, extent, metrics.padding, line));
      continue;
    }
    const sign = Math.sign(at(link.to[0]!) - at(link.from[0]!)) || 1;
    const fromEdge = (node: ChartNode) => at(node) + (sign * extent(node).along) / 2;
    const toEdge = (node: ChartNode) => at(node) - (sign * extent(node).along) / 2;
    const farthest = sign * largest(link.from.map((node) => sign * fromEdge(node)));
    const nearest = sign * smallest(link.to.map((node) => sign * toEdge(node)));
    const mid = (farthest + nearest) / 2;
    if (settings.align === "straight" || settings.align === "bezier") {
      for (const from of link.from)
        for (const to of link.to)
          lines.push(
            settings.align === "straight"
              ? line([[from.c, fromEdge(from)], [to.c, toEdge(to)]])
              : line([[from.c, fromEdge(from)], [from.c, mid], [to.c, mid], [to.c, toEdge(to)]], { curve: true }),
          );
      continue;
    }
    for (const from of link.from) lines.push(line([[attach(from), fromEdge(from)], [attach(from), mid]]));
    const points = [...link.from, ...link.to].map(attach);
    const [low, high] = [smallest(points), largest(points)];
    if (high - low > 0.01) lines.push(line([[low, mid], [high, mid]]));
    for (const to of link.to) lines.push(line([[attach(to), mid], [attach(to), toEdge(to)]]));
  }
  for (const [first, second] of spouseLinks) {
    const row = Math.min(at(first), at(second));
    lines.push(line([[first.c + extent(first).across / 2, row], [second.c - extent(second).across / 2, row]], { double: true }));
  }

  const boxes = nodes.map((node) => boxAt(node, ...toPoint(orientation, node.c, at(node))));
  return { boxes, lines, rowPositions: positions };
}

function stackLines(
  link: NodeLink,
  at: (node: ChartNode) => number,
  extent: (node: ChartNode) => { across: number; along: number },
  padding: number,
  line: (points: [number, number][]) => ChartLine,
): ChartLine[] {
  const parent = link.from[0]!;
  const spine = parent.c - extent(parent).across / 2 + 1.5 * padding;
  const last = link.to[link.to.length - 1]!;
  const lines = [line([[spine, at(parent) + extent(parent).along / 2], [spine, at(last)]])];
  for (const kid of link.to) lines.push(line([[spine, at(kid)], [kid.c - extent(kid).across / 2, at(kid)]]));
  return lines;
}

/** Moves the chart so its bounding box (boxes, their labels, lines and texts) starts at the origin. */
export function normalizeLayout(boxes: ChartBox[], lines: ChartLine[], texts: ChartText[], duplicates: number[]): ChartLayout {
  let [left, top, right, bottom] = [Infinity, Infinity, -Infinity, -Infinity];
  const cover = (x1: number, y1: number, x2: number, y2: number) => {
    [left, top, right, bottom] = [Math.min(left, x1), Math.min(top, y1), Math.max(right, x2), Math.max(bottom, y2)];
  };
  for (const box of boxes) {
    const raise = box.label === undefined ? 0 : box.lines[0] ? 1.6 * box.lines[0].size : 16;
    cover(box.x, box.y - raise, box.x + box.w, box.y + box.h);
  }
  for (const chartLine of lines) for (const [x, y] of chartLine.points) cover(x, y, x, y);
  for (const text of texts) {
    const width = text.text.length * text.size * 0.55;
    const start = text.anchor === "start" ? text.x : text.anchor === "middle" ? text.x - width / 2 : text.x - width;
    cover(start, text.y - text.size, start + width, text.y + 0.3 * text.size);
  }
  if (left === Infinity) return { boxes, lines, texts, width: 0, height: 0, duplicates };
  return {
    boxes: boxes.map((box) => ({ ...box, x: box.x - left, y: box.y - top })),
    lines: lines.map((chartLine) => ({ ...chartLine, points: chartLine.points.map(([x, y]): [number, number] => [x - left, y - top]) })),
    texts: texts.map((text) => ({ ...text, x: text.x - left, y: text.y - top })),
    width: right - left,
    height: bottom - top,
    duplicates,
  };
}
