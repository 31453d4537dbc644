// The bow tie chart: the primary person in the middle, the father's
// ancestors spreading to the left and the mother's to the right, each side
// joined to the person by one straight line.

import { boxMetrics } from "../engine/chartFonts";
import type { ChartGraph } from "../engine/chartGraph";
import type { ChartBox, ChartLayout, ChartLine } from "../engine/chartLayout";
import type { ChartOptions } from "../engine/chartOptions";
import { ancestorTree, type AncestorNode, type Slot } from "./ancestorTree";
import { chartSpacing, type Orientation } from "./chartSpacing";
import { ancestorOrder, duplicateNumbers } from "./duplicateNumbers";
import { placeSideBySide } from "./placement";
import { normalizeLayout, placeRows } from "./placeRows";
import { ancestorNodes, boxAt, chartNode, treeContext, type TreeContext } from "./treeNodes";
import { pushAll } from "./manyValues";

interface Side {
  tree: AncestorNode;
  orientation: Orientation;
}

function shifted(boxes: ChartBox[], lines: ChartLine[], dx: number, dy: number): { boxes: ChartBox[]; lines: ChartLine[] } {
  return {
    boxes: boxes.map((box) => ({ ...box, x: box.x + dx, y: box.y + dy })),
    lines: lines.map((line) => ({ ...line, points: line.points.map(([x, y]): [number, number] => [x + dx, y + dy]) })),
  };
}

export function bowTieChart(graph: ChartGraph, rootId: number, options: ChartOptions): ChartLayout {
  const metrics = boxMetrics(options);
  const spacing = chartSpacing(options, true);
  const base = treeContext(graph, options, metrics, "vertical", spacing);
  const depth = Math.max(1, options.generations) - 1;
  const visited = new Set<number>();
  const set = graph.preferredSet(rootId);
  const couple = set ? { couple: set.coupleId } : {};
  const sideOf = (parent: number | null, orientation: Orientation): Side | null => {
    if (parent === null && !options.includeEmptyBranches) return null;
    const slot: Slot = parent === null ? { id: null, empty: true, ...couple } : { id: parent, ...couple };
    return { tree: ancestorTree(graph, slot, depth, options, visited), orientation };
  };
  const sides = [sideOf(set?.father ?? null, "leftward"), sideOf(set?.mother ?? null, "rightward")];
  if (!options.duplicateAncestors)
    base.duplicates = duplicateNumbers([{ id: rootId, row: 0 }, ...sides.flatMap((side) => (side ? ancestorOrder(side.tree, 1, true) : []))]);

  const root = boxAt(chartNode(base, { id: rootId, root: true }, 0), 0, 0);
  root.y += 0.3 * root.h;
  const boxes: ChartBox[] = [root];
  const lines: ChartLine[] = [];
  for (const side of sides) {
    if (!side) continue;
    const context: TreeContext = { ...base, orientation: side.orientation, nodes: [], links: [], spouseLinks: [] };
    const placed = ancestorNodes(context, side.tree, 1);
    placeSideBySide([placed.place], spacing);
    const rows = placeRows(context.nodes, context.links, [], { orientation: side.orientation, spacing, metrics, uniformRows: false, align: "center" });
    const parent = rows.boxes[0]!;
    const inner = root.w / 2 + spacing.row;
    const dx = side.orientation === "leftward" ? -inner - (parent.x + parent.w) : inner - parent.x;
    const moved = shifted(rows.boxes, rows.lines, dx, -(parent.y + parent.h / 2));
    pushAll(boxes, moved.boxes);
    pushAll(lines, moved.lines);
    const edge = side.orientation === "leftward" ? -inner : inner;
    lines.push({ points: [[edge, 0], [Math.sign(edge) * (root.w / 2), 0]] });
  }
  if (options.includeSiblings) {
    const siblings = graph.siblings(rootId).map((id) => chartNode(base, { id }, 0));
    const widths = siblings.map((sibling) => sibling.box.w);
    let left = -(widths.reduce((sum, width) => sum + width, 0) + spacing.cross * Math.max(0, siblings.length - 1)) / 2;
    const top = root.y + root.h + spacing.row;
    siblings.forEach((sibling, index) => {
      boxes.push(boxAt(sibling, left + widths[index]! / 2, top + sibling.box.h / 2));
      left += widths[index]! + spacing.cross;
    });
  }
  return normalizeLayout(boxes, lines, [], [...base.duplicates.keys()]);
}
