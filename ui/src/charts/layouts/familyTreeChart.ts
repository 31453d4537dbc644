// The family tree chart: the primary person at the foot and the ancestors
// fanned out above in half rings, each generation on its own radius and
// each person's arc shared among the parents by the room their own
// ancestors need.

import { boxMetrics } from "../engine/chartFonts";
import type { ChartGraph } from "../engine/chartGraph";
import type { ChartBox, ChartLayout, ChartLine } from "../engine/chartLayout";
import type { ChartOptions } from "../engine/chartOptions";
import { ancestorTree, type AncestorNode } from "./ancestorTree";
import { chartSpacing } from "./chartSpacing";
import { ancestorOrder, duplicateNumbers } from "./duplicateNumbers";
import { normalizeLayout } from "./placeRows";
import { boxAt, chartNode, treeContext, type ChartNode } from "./treeNodes";
import { largest } from "./manyValues";

const DEGREE = Math.PI / 180;

function leafCounts(root: AncestorNode): Map<AncestorNode, number> {
  const counts = new Map<AncestorNode, number>();
  const count = (node: AncestorNode): number => {
    const leaves = node.parents.length === 0 ? 1 : node.parents.reduce((sum, parent) => sum + count(parent), 0);
    counts.set(node, leaves);
    return leaves;
  };
  count(root);
  return counts;
}

function radii(highest: number, step: number, spread: number): number[] {
  const r = [0];
  for (let k = 1; k <= highest; k++) {
    const radius = Math.max(r[k - 1]! + step, (spread * k) / highest);
    r.push(k === 1 ? Math.max(radius, 1.2 * step) : radius);
  }
  return r;
}

export function familyTreeChart(graph: ChartGraph, rootId: number, options: ChartOptions): ChartLayout {
  const treeOptions: ChartOptions = options.includeEmptyBranches ? { ...options, spacing: "perfect" } : options;
  const metrics = boxMetrics(options);
  const spacing = chartSpacing(options, false);
  const context = treeContext(graph, options, metrics, "vertical", spacing, "t");
  const tree = ancestorTree(graph, { id: rootId, root: true }, options.generations, treeOptions, new Set());
  if (!options.duplicateAncestors) context.duplicates = duplicateNumbers(ancestorOrder(tree, 1, true));

  const placed: { node: AncestorNode; chart: ChartNode; child: ChartNode | null }[] = [];
  const visit = (node: AncestorNode, child: ChartNode | null) => {
    const chart = node.slot.invisible ? null : chartNode(context, node.slot, node.gen);
    if (chart) placed.push({ node, chart, child });
    for (const parent of node.parents) visit(parent, chart);
  };
  visit(tree, null);

  const widest = largest(placed.map(({ chart }) => chart.box.w));
  const tallest = largest(placed.map(({ chart }) => chart.box.h));
  const leaves = leafCounts(tree);
  const highest = largest(placed.map(({ node }) => node.gen), 1);
  const custom = options.spacing === "custom";
  const gap = custom ? spacing.cross : metrics.nameSize;
  const step = tallest + (custom ? spacing.row : 3 * metrics.nameSize);
  const r = radii(highest, step, ((widest + gap) * leaves.get(tree)!) / (160 * DEGREE));

  const middles = new Map<AncestorNode, number>();
  const share = (node: AncestorNode, from: number, to: number) => {
    middles.set(node, (from + to) / 2);
    let start = from;
    for (const parent of node.parents) {
      const span = ((from - to) * leaves.get(parent)!) / leaves.get(node)!;
      share(parent, start, start - span);
      start -= span;
    }
  };
  share(tree, 170 * DEGREE, 10 * DEGREE);

  const boxes: ChartBox[] = placed.map(({ node, chart }) => {
    const angle = middles.get(node)!;
    const [cx, cy] = node.gen === 0 ? [0, 1.1 * tallest] : [r[node.gen]! * Math.cos(angle), -r[node.gen]! * Math.sin(angle)];
    return boxAt(chart, cx, cy);
  });
  const boxOf = new Map(placed.map(({ chart }, index) => [chart, boxes[index]!]));
  const lines: ChartLine[] = placed.flatMap(({ chart, child }) => {
    if (!child) return [];
    const [from, to] = [boxOf.get(child)!, boxOf.get(chart)!];
    return [{ points: [[from.x + from.w / 2, from.y], [to.x + to.w / 2, to.y + to.h]] as [number, number][] }];
  });
  return normalizeLayout(boxes, lines, [], [...context.duplicates.keys()]);
}
