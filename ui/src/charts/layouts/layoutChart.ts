// Laying out a chart of any kind: the kind picks its layout, and every box
// of a person the graph masks is marked so the drawing can tell (a book's
// boxes are the very boxes of its pages).

import type { LayoutChart } from "../engine/buildChart";
import type { ChartKindId } from "../engine/chartKinds";
import { emptyChartLayout, type ChartLayout } from "../engine/chartLayout";
import type { ChartGraph } from "../engine/chartGraph";
import type { ChartOptions } from "../engine/chartOptions";
import { bookPages } from "./bookPages";
import { bowTieChart } from "./bowTieChart";
import { extendedFamilyChart } from "./extendedFamilyChart";
import { familyTreeChart } from "./familyTreeChart";
import { kinshipLabel } from "../../reports/kinshipLabel";
import { pedigreeFamily } from "./pedigreeFamily";
import { relationshipChart } from "./relationshipChart";

// The person the relationship is counted from: the chosen one while they are in the graph, else the root.
const relationStart = (graph: ChartGraph, rootId: number, options: ChartOptions) =>
  options.relationFrom !== null && graph.person(options.relationFrom) ? options.relationFrom : rootId;

type KindLayout = (graph: ChartGraph, rootId: number, options: ChartOptions, preparer: readonly string[]) => ChartLayout;

const KIND_LAYOUTS: Partial<Record<ChartKindId, KindLayout>> = {
  verticalPedigree: (graph, rootId, options) =>
    options.layout === "book"
      ? bookPages(graph, rootId, options)
      : pedigreeFamily(graph, rootId, options, { orientation: "vertical", withDescendants: false }),
  hourglass: (graph, rootId, options) => pedigreeFamily(graph, rootId, options, { orientation: "vertical", withDescendants: true }),
  horizontalHourglass: (graph, rootId, options) => pedigreeFamily(graph, rootId, options, { orientation: "leftward", withDescendants: true }),
  bowtie: bowTieChart,
  familyTree: familyTreeChart,
  extendedFamily: extendedFamilyChart,
  relationship: (graph, rootId, options, preparer) =>
    relationshipChart(graph, relationStart(graph, rootId, options), rootId, options, preparer, kinshipLabel),
};

export const layoutChart: LayoutChart = (kind, graph, rootId, options, preparer) => {
  if (!graph.person(rootId)) return emptyChartLayout();
  const layout = KIND_LAYOUTS[kind];
  if (!layout) throw new Error(`no layout for the ${kind} chart`);
  const result = layout(graph, rootId, options, preparer);
  for (const box of result.boxes) box.masked = box.personId !== null && graph.person(box.personId)?.masked === true;
  return result;
};
