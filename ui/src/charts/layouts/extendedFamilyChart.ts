// The extended family chart: everyone connected to the primary person
// within the chosen generations, each in the row of the generation first
// reached, drawn as descendant families with all their spouses' other
// families; optionally followed by everyone not connected at all. Each
// family stands beside the one it marries into, and a person drawn twice
// close by is linked to the other box.

import { boxMetrics } from "../engine/chartFonts";
import type { ChartGraph } from "../engine/chartGraph";
import type { ChartLayout } from "../engine/chartLayout";
import type { ChartOptions } from "../engine/chartOptions";
import { capGenerations, chartSpacing } from "./chartSpacing";
import { descendantFamilies, type FamilyGroup, type FamilyPolicy } from "./descendantFamilies";
import { duplicateNumbers, familyOrder } from "./duplicateNumbers";
import { joinFamilies } from "./joinedFamilies";
import { placeSideBySide } from "./placement";
import { normalizeLayout, placeRows } from "./placeRows";
import { repeatLinks } from "./repeatLinks";
import { familyNodes, treeContext } from "./treeNodes";
import { largest, pushAll, smallest } from "./manyValues";

/** Rows by breadth-first search: parents a row up, spouses the same row, children a row down. */
function searchRows(graph: ChartGraph, start: number, low: number, high: number, rows: Map<number, number>, blocked: { has(id: number): boolean }): number[] {
  const found = [start];
  rows.set(start, 0);
  for (let index = 0; index < found.length; index++) {
    const id = found[index]!;
    const row = rows.get(id)!;
    const steps: [number | null, number][] = [
      ...graph.parentSets(id).flatMap((set): [number | null, number][] => [[set.father, row - 1], [set.mother, row - 1]]),
      ...graph.spouses(id).map((spouse): [number, number] => [spouse.personId, row]),
      ...graph.children(id).map((child): [number, number] => [child, row + 1]),
    ];
    for (const [next, nextRow] of steps) {
      if (next === null || rows.has(next) || blocked.has(next) || nextRow < low || nextRow > high) continue;
      rows.set(next, nextRow);
      found.push(next);
    }
  }
  return found;
}

function forest(graph: ChartGraph, order: readonly number[], rows: ReadonlyMap<number, number>, bound: number, used: Set<number>): FamilyGroup[] {
  const policy: FamilyPolicy = {
    allow: (id, row) => rows.has(id) && row <= bound,
    spouses: () => true,
    extras: true,
    stackedRow: null,
  };
  const byRow = [...order].sort((a, b) => rows.get(a)! - rows.get(b)!);
  const topmost = byRow.filter((id) => !graph.parentSets(id).some((set) => [set.father, set.mother].some((parent) => parent !== null && rows.has(parent))));
  const roots: FamilyGroup[] = [];
  for (const id of [...topmost, ...byRow]) if (!used.has(id)) roots.push(descendantFamilies(graph, id, rows.get(id)!, policy, used));
  return roots;
}

export function extendedFamilyChart(graph: ChartGraph, rootId: number, options: ChartOptions): ChartLayout {
  const metrics = boxMetrics(options);
  const context = treeContext(graph, options, metrics, "vertical", chartSpacing(options, false));
  const below = capGenerations(options.descendantGenerations);
  const rows = new Map<number, number>();
  const order = searchRows(graph, rootId, -capGenerations(options.generations), below, rows, new Set());
  const used = new Set<number>();
  const forests = [forest(graph, order, rows, below, used)];

  if (options.includeAllIndividuals) {
    const offset = largest(rows.values()) + 2;
    const others = new Map<number, number>();
    const othersOrder: number[] = [];
    for (const person of graph.persons()) {
      if (rows.has(person.id) || others.has(person.id)) continue;
      const component = new Map<number, number>();
      const found = searchRows(graph, person.id, -Infinity, Infinity, component, rows);
      const lowest = smallest(component.values());
      for (const id of found) others.set(id, component.get(id)! - lowest + offset);
      pushAll(othersOrder, found);
    }
    forests.push(forest(graph, othersOrder, others, Infinity, used));
  }

  context.duplicates = duplicateNumbers(familyOrder(forests.flat()));
  // Numbered in the forest's own order first: seating the trees beside the families they join moves boxes, not their markers.
  const parentsOf = (id: number) => graph.parentSets(id).flatMap((set) => [set.father, set.mother].filter((parent): parent is number => parent !== null));
  for (const roots of forests) placeSideBySide(familyNodes(context, joinFamilies(roots, parentsOf), rootId, true), context.spacing);
  const placed = placeRows(context.nodes, context.links, context.spouseLinks, {
    orientation: "vertical",
    spacing: context.spacing,
    metrics,
    uniformRows: true,
    align: "center",
  });
  // A repeat is linked to its other box within the breadth of eight of the widest boxes, about a sheet.
  const links = repeatLinks(placed.boxes, placed.rowPositions, context.spacing.row, 8 * metrics.maxTextWidth);
  return normalizeLayout(placed.boxes, [...placed.lines, ...links], [], [...context.duplicates.keys()]);
}
