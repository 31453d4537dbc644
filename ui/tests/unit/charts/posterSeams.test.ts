// Every chart kind at its default options on the public royal tree (British
// and French dynasties): no poster page cuts a box. Each box lies whole
// within a page's rectangle, and a page draws only the boxes it holds
// whole.
import { describe, expect, it } from "vitest";
import { buildChart } from "../../../src/charts/engine/buildChart";
import { buildChartGraph } from "../../../src/charts/engine/chartGraph";
import type { ChartKindId } from "../../../src/charts/engine/chartKinds";
import type { ChartBox, ChartResult, PageSetup } from "../../../src/charts/engine/chartLayout";
import { defaultChartOptions } from "../../../src/charts/engine/chartOptions";
import { renderPageSvg } from "../../../src/charts/drawing/chartSvg";
import { layoutChart } from "../../../src/charts/layouts/layoutChart";
import { gedcomSnapshot, personNamed } from "./gedcomSnapshot";

const snapshot = gedcomSnapshot("gedcom/other/royal92.ged");
const graph = snapshot && buildChartGraph(snapshot, { includePrivate: false, privatizeLiving: false }, 2026);
const ROOTS = [/^Victoria Hanover$/, /^George_VI Windsor$/, /^Louis_XIV/, /^Elizabeth_II/];
const KINDS: ChartKindId[] = ["verticalPedigree", "hourglass", "horizontalHourglass", "bowtie", "relationship", "familyTree", "extendedFamily"];
const CHARTS = KINDS.flatMap((kind) => ROOTS.map((root) => [kind, root] as const));

function chartOf(kind: ChartKindId, root: RegExp): ChartResult {
  const rootId = personNamed(snapshot!, root);
  // The relationship is counted from the root's first child or else a parent, two boxes at the least.
  const relative = graph!.children(rootId)[0] ?? graph!.parents(rootId).find((parent) => parent !== null) ?? null;
  const options = { ...defaultChartOptions(kind), ...(kind === "relationship" ? { relationFrom: relative } : {}) };
  return buildChart(kind, graph!, rootId, options, { preparer: [], layout: layoutChart });
}

/** The rectangle of the poster a page shows: its sheet's printable area, where the page setup puts it. */
function pageTile(pages: PageSetup, index: number) {
  const [col, row] = [index % pages.cols, Math.floor(index / pages.cols)];
  return { left: pages.tiles?.across[col] ?? col * pages.pw, top: pages.tiles?.down[row] ?? row * pages.ph, width: pages.pw, height: pages.ph };
}

/** The pages of the poster that hold a box whole. */
function pagesHolding(box: ChartBox, chart: ChartResult): number[] {
  const { pages } = chart;
  const [left, top] = [pages.x0 + box.x * pages.scale, pages.y0 + box.y * pages.scale];
  const [right, bottom] = [left + box.w * pages.scale, top + box.h * pages.scale];
  const holding: number[] = [];
  for (let index = 0; index < pages.count; index++) {
    const tile = pageTile(pages, index);
    if (left >= tile.left && right <= tile.left + tile.width && top >= tile.top && bottom <= tile.top + tile.height) holding.push(index);
  }
  return holding;
}

describe.skipIf(!snapshot)("default posters of the royal tree", () => {
  it.each(CHARTS)("the %s chart of %s cuts no box at a page's edge", (kind, root) => {
    const chart = chartOf(kind, root);
    expect(chart.message).toBeUndefined();
    const { pages, layout } = chart;
    expect(layout.boxes.length).toBeGreaterThan(1);
    const holding = new Map(layout.boxes.map((box) => [box.key, pagesHolding(box, chart)]));
    expect(layout.boxes.filter((box) => holding.get(box.key)!.length === 0).map((box) => box.key)).toEqual([]);
    // Each page is one sheet's printable area; pages begin in order and leave no part of the poster out.
    for (let index = 1; index < pages.cols; index++) {
      const [before, tile] = [pageTile(pages, index - 1), pageTile(pages, index)];
      expect(tile.left).toBeGreaterThan(before.left);
      expect(tile.left).toBeLessThanOrEqual(before.left + before.width);
    }
    for (let index = 0; index < pages.count; index++) {
      const tile = pageTile(pages, index);
      expect([tile.width, tile.height]).toEqual([pages.pw, pages.ph]);
      const drawn = [...renderPageSvg(layout, pages, chart.options, index, { portraits: new Map(), highlight: null, crop: false }).matchAll(/data-key="([^"]+)"/g)];
      for (const [, key] of drawn) expect(holding.get(key!), `box ${key} drawn on page ${index + 1}`).toContain(index);
    }
  });

  it.each(CHARTS)("the %s chart of %s needs no more sheets than the same chart five per cent smaller", (kind, root) => {
    const chart = chartOf(kind, root);
    const smaller = buildChart(kind, graph!, chart.layout.boxes.find((box) => box.root)!.personId!, { ...chart.options, scale: 95 }, { preparer: [], layout: layoutChart });
    expect(chart.pages.count).toBeLessThanOrEqual(smaller.pages.count);
  });

  it.each(CHARTS)("the %s chart of %s leaves no sliver of itself to a last column or row of sheets", (kind, root) => {
    const { pages, layout } = chartOf(kind, root);
    const rects = layout.boxes.map((box) => ({ right: pages.x0 + (box.x + box.w) * pages.scale, bottom: pages.y0 + (box.y + box.h) * pages.scale }));
    // What of the boxes reaches beyond the start of the last column, and of the last row.
    const lastColumn = pageTile(pages, pages.cols - 1).left;
    const lastRow = pageTile(pages, (pages.rows - 1) * pages.cols).top;
    if (pages.cols > 1) expect(Math.max(...rects.map((rect) => rect.right)) - lastColumn).toBeGreaterThanOrEqual(pages.pw / 3);
    if (pages.rows > 1) expect(Math.max(...rects.map((rect) => rect.bottom)) - lastRow).toBeGreaterThanOrEqual(pages.ph / 3);
  });

  it("fits a chart that misses one sheet by a few per cent on that sheet", () => {
    // Elizabeth II's pedigree is a few points wider than a landscape letter sheet's printable width.
    const chart = chartOf("verticalPedigree", /^Elizabeth_II/);
    expect(chart.layout.width + 16).toBeGreaterThan(chart.pages.pw);
    expect(chart.pages).toMatchObject({ count: 1 });
    expect(chart.pages.scale).toBeGreaterThan(0.95);
  });
});
