// The vertical pedigree and the two hourglass charts: the primary person's
// ancestors above (or to the right), the person's descendant families
// below (or to the left), optionally with the person's siblings beside.

import { boxMetrics } from "../engine/chartFonts";
import type { ChartGraph } from "../engine/chartGraph";
import type { ChartLayout, ChartText } from "../engine/chartLayout";
import type { ChartOptions } from "../engine/chartOptions";
import { ancestorTree } from "./ancestorTree";
import { capGenerations, chartSpacing, type Orientation } from "./chartSpacing";
import { descendantFamilies, leafFamily, type FamilyPolicy } from "./descendantFamilies";
import { ancestorOrder, duplicateNumbers, familyOrder } from "./duplicateNumbers";
import { generationLabels } from "./generationLabels";
import { placeContours, placeSideBySide, type PlaceNode } from "./placement";
import { normalizeLayout, placeRows, type NodeAlignment } from "./placeRows";
import { ancestorNodes, familyNodes, treeContext } from "./treeNodes";

export interface PedigreeShape {
  orientation: Orientation;
  withDescendants: boolean;
}

export function pedigreeFamily(graph: ChartGraph, rootId: number, options: ChartOptions, shape: PedigreeShape): ChartLayout {
  const vertical = shape.orientation === "vertical";
  const metrics = boxMetrics(options);
  const context = treeContext(graph, options, metrics, shape.orientation, chartSpacing(options, !vertical));

  const ancestors = ancestorTree(graph, { id: rootId, root: true }, options.generations, options, new Set());
  const m = shape.withDescendants ? capGenerations(options.descendantGenerations) : 0;
  const policy: FamilyPolicy = {
    allow: (_id, row) => row <= m,
    spouses: (_id, row) => row > 0 || options.includeSpouses,
    extras: false,
    stackedRow: options.lastGenerationVertical && m > 0 && vertical ? m - 1 : null,
  };
  const used = new Set<number>();
  const rootFamily = descendantFamilies(graph, rootId, 0, policy, used);
  if (options.includeSiblings)
    for (const sibling of graph.siblings(rootId))
      if (!used.has(sibling)) {
        used.add(sibling);
        rootFamily.extras.push(leafFamily(sibling, 0));
      }

  const order = [...familyOrder([rootFamily]), ...(options.duplicateAncestors ? [] : ancestorOrder(ancestors, -1, false))];
  context.duplicates = duplicateNumbers(order);
  const numbered = [...context.duplicates.keys()];

  const packed = options.overlap === "columns" && policy.stackedRow === null;
  const place = (roots: PlaceNode[]) => (packed ? placeContours(roots, context.spacing) : placeSideBySide(roots, context.spacing));
  place(familyNodes(context, [rootFamily], rootId, false));
  const rowZero = context.nodes.filter((node) => node.row === 0);
  const rootBox = rowZero.find((node) => node.root)!;
  const standIns = options.includeSiblings ? [rootBox, ...rowZero.filter((node) => node !== rootBox && node.personId !== null && rootFamily.extras.some((extra) => extra.members[0]!.id === node.personId))] : [rootBox];
  const ancestorSide = ancestorNodes(context, ancestors, -1, standIns);
  place([ancestorSide.place]);
  const shift = rootBox.c - ancestorSide.place.center;
  for (const node of ancestorSide.nodes) node.c += shift;

  const align: NodeAlignment = vertical ? "center" : (options.alignNodes as NodeAlignment);
  const rows = placeRows(context.nodes, context.links, context.spouseLinks, {
    orientation: shape.orientation,
    spacing: context.spacing,
    metrics,
    uniformRows: vertical,
    align,
  });
  const texts: ChartText[] = options.showGenerationLabels && vertical ? generationLabels(rows.boxes, rows.rowPositions, options) : [];
  return normalizeLayout(rows.boxes, rows.lines, texts, numbered);
}
