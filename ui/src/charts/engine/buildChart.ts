// The one entry point of the chart viewer and the book composer: from the
// graph, the primary person and the options to a laid-out, titled and paged
// chart, or to the message that says why there is none to print.

import { nameMasker } from "../../reports/nameMasker";
import { personNameForms } from "../../reports/nameForms";
import { chartKind, type ChartKindId } from "./chartKinds";
import type { ChartOptions } from "./chartOptions";
import type { ChartGraph } from "./chartGraph";
import { emptyChartLayout, type ChartLayout, type ChartResult, type PageSetup, type TitleStyle } from "./chartLayout";
import { cachedLayout, layoutCacheKey } from "./layoutCache";
import { paginateChart } from "./paginateChart";

export type LayoutChart = (
  kind: ChartKindId,
  graph: ChartGraph,
  rootId: number,
  options: ChartOptions,
  preparerLines: readonly string[],
) => ChartLayout;

export interface ChartBuildContext {
  preparer: readonly string[];
  layout: LayoutChart;
}

const MAX_CHART_BOXES = 20_000;
export const MAX_CHART_PAGES = 1_000;

const count = (n: number) => n.toLocaleString("en-US");

/** The name forms of every unmasked person on the chart; a custom title never masks them. */
export function chartNames(graph: ChartGraph, layout: ChartLayout): string[] {
  const ids = new Set(layout.boxes.flatMap((box) => (box.personId === null ? [] : [box.personId])));
  return [...ids].filter((id) => graph.person(id)?.masked === false).flatMap((id) => personNameForms({ id, names: graph.names(id) }));
}

function automaticChartTitle(kind: ChartKindId, graph: ChartGraph, rootId: number | null): string {
  const label = chartKind(kind).label;
  const root = rootId === null ? undefined : graph.person(rootId);
  return root ? `${label} for ${root.name}` : label;
}

function chartTitle(kind: ChartKindId, graph: ChartGraph, rootId: number | null, options: ChartOptions, layout: ChartLayout): string {
  if (options.title.trim() === "") return automaticChartTitle(kind, graph, rootId);
  const persons = graph.persons().map((person) => ({ ...person, names: graph.names(person.id) }));
  const mask = nameMasker(persons, (person) => (person.masked ? person.name : null), chartNames(graph, layout));
  return mask(options.title);
}

function chartLimitMessage(layout: ChartLayout, pages: PageSetup, options: ChartOptions): string | null {
  const hint = options.includeEmptyBranches ? "fewer generations or turn off Include empty branches" : "fewer generations";
  if (layout.boxes.length > MAX_CHART_BOXES)
    return `This chart has ${count(layout.boxes.length)} boxes, more than the ${count(MAX_CHART_BOXES)} that can be drawn. Choose ${hint}.`;
  if (layout.pageOverflow !== undefined)
    return `This chart needs more than ${count(MAX_CHART_PAGES)} pages in Book layout. Choose more generations per page, Poster or Fit to one page, or ${hint}.`;
  if (pages.count > MAX_CHART_PAGES)
    return `This chart needs ${count(pages.count)} pages, more than the ${count(MAX_CHART_PAGES)} that can be printed. Choose Fit to one page, a smaller scale, or ${hint}.`;
  return null;
}

/** The options with every font shrunk by a factor, or null when the base size would drop below 4.5 points. */
function reducedFontOptions(options: ChartOptions, factor: number): ChartOptions | null {
  const fontSize = Math.max(4, Math.round(options.fontSize * factor * 4) / 4);
  if (fontSize < 4.5) return null;
  const fonts = Object.fromEntries(
    Object.entries(options.fonts).map(([element, font]) => [
      element,
      typeof font?.size === "number" ? { ...font, size: Math.max(4, font.size * factor) } : font,
    ]),
  );
  return { ...options, fontSize, fonts };
}

const REDUCTION_STEPS = 13;

export function buildChart(
  kind: ChartKindId,
  graph: ChartGraph,
  rootId: number | null,
  options: ChartOptions,
  context: ChartBuildContext,
): ChartResult {
  const titleStyle: TitleStyle = kind === "relationship" ? "report" : "poster";
  const paged: ChartOptions = options.layout === "book" && kind !== "verticalPedigree" ? { ...options, layout: "poster" } : options;
  const withMessage = (message: string, { tooLarge = false, automaticTitle = false } = {}): ChartResult => {
    const layout = emptyChartLayout();
    const title = automaticTitle ? automaticChartTitle(kind, graph, rootId) : chartTitle(kind, graph, rootId, paged, layout);
    const pages = paginateChart(layout, paged, title, titleStyle);
    return { kind, layout, pages, title, options, message, ...(tooLarge ? { tooLarge } : {}) };
  };

  if (rootId === null || !graph.person(rootId)) return withMessage("Select a primary person for the chart.", { automaticTitle: true });
  const root = rootId;
  if (kind === "relationship" && (paged.relationFrom === null || !graph.person(paged.relationFrom)))
    return withMessage("Choose the person to calculate the relationship from.");

  const preparer = context.preparer.filter((line) => line.trim() !== "");
  const layOut = (chartOptions: ChartOptions) =>
    cachedLayout(graph, layoutCacheKey(kind, root, chartOptions, preparer), () => context.layout(kind, graph, root, chartOptions, preparer));

  let chosen = paged;
  let layout: ChartLayout;
  try {
    layout = layOut(chosen);
  } catch (error) {
    const text = error instanceof Error ? error.message : String(error);
    return withMessage(`This chart could not be laid out (${text}). Choose fewer generations or fewer people.`, { tooLarge: true });
  }
  const title = chartTitle(kind, graph, rootId, chosen, layout);
  let pages = paginateChart(layout, chosen, title, titleStyle);

  if (kind === "relationship" && paged.autoReduceFont && paged.layout !== "fit" && pages.count > 1) {
    for (let step = 1; step <= REDUCTION_STEPS && pages.count > 1; step++) {
      const reduced = reducedFontOptions(paged, 1 - 0.05 * step);
      if (!reduced) break;
      let smaller: ChartLayout;
      try {
        smaller = layOut(reduced);
      } catch {
        break;
      }
      [chosen, layout] = [reduced, smaller];
      pages = paginateChart(layout, chosen, title, titleStyle);
    }
    if (chosen !== paged) pages = { ...pages, drawOptions: chosen };
  }

  const limit = chartLimitMessage(layout, pages, chosen);
  const result: ChartResult = { kind, layout, pages, title, options: chosen === paged ? options : chosen };
  return limit === null ? result : { ...result, message: limit, tooLarge: true };
}
