import { describe, expect, it, vi } from "vitest";
import { buildChart, type LayoutChart } from "../../../src/charts/engine/buildChart";
import { buildChartGraph } from "../../../src/charts/engine/chartGraph";
import type { ChartKindId } from "../../../src/charts/engine/chartKinds";
import { emptyChartLayout, type ChartBox, type ChartLayout } from "../../../src/charts/engine/chartLayout";
import { defaultChartOptions, type ChartOptions } from "../../../src/charts/engine/chartOptions";
import { snapshotOf } from "./chartSnapshot";

const YEAR = 2026;
const snapshot = snapshotOf(
  [
    { id: 1, name: "Tom Hale", sex: "Male", birth: "1900", death: "1970" },
    { id: 2, name: "Kim Hale", sex: "Female", birth: "1990" },
  ],
  [{ id: 10, partners: [1, null], children: [2] }],
);
const graphOf = (privatizeLiving = false) => buildChartGraph(snapshot, { includePrivate: false, privatizeLiving }, YEAR);

const box = (personId: number | null, index: number): ChartBox => ({
  key: `n${index}`,
  personId,
  x: 0,
  y: 0,
  w: 10,
  h: 10,
  lines: [],
  photo: false,
  sex: "Male",
  empty: personId === null,
  root: index === 0,
  masked: false,
  gen: 0,
});

// A layout as wide as a hundred name widths (so a smaller font needs fewer
// pages), with the asked number of boxes.
function layouter(boxes = 2, extra: Partial<ChartLayout> = {}): LayoutChart & ReturnType<typeof vi.fn> {
  return vi.fn((_kind: ChartKindId, _graph, rootId: number, options: ChartOptions) => ({
    ...emptyChartLayout(),
    boxes: Array.from({ length: boxes }, (_, index) => box(index === 0 ? rootId : index === 1 ? 2 : null, index)),
    width: 60 * options.fontSize,
    height: 50,
    ...extra,
  }));
}

const build = (kind: ChartKindId, rootId: number | null, changes: Partial<ChartOptions> = {}, layout = layouter(), graph = graphOf()) =>
  buildChart(kind, graph, rootId, { ...defaultChartOptions(kind), ...changes }, { preparer: [], layout });

describe("buildChart", () => {
  it.each([
    ["no primary person", "hourglass", null, {}, "Select a primary person for the chart.", "Hourglass Chart"],
    ["a deleted primary person", "hourglass", 99, { title: "Our Tom Hale" }, "Select a primary person for the chart.", "Hourglass Chart"],
    ["no relation-from person", "relationship", 1, {}, "Choose the person to calculate the relationship from.", "Relationship Chart for Tom Hale"],
    ["a deleted relation-from person", "relationship", 1, { relationFrom: 99 }, "Choose the person to calculate the relationship from.", "Relationship Chart for Tom Hale"],
  ] as const)("answers %s with a message and no boxes", (_case, kind, rootId, changes, message, title) => {
    const layout = layouter();
    const result = build(kind, rootId, changes, layout);
    expect(result).toMatchObject({ message, title, layout: { boxes: [], width: 0, height: 0 } });
    expect(result.tooLarge).toBeUndefined();
    expect(result.pages.titleStyle).toBe(kind === "relationship" ? "report" : "poster");
    expect(layout).not.toHaveBeenCalled();
  });

  it("turns a failed layout into a too-large result", () => {
    const failing = vi.fn(() => {
      throw new Error("too deep");
    });
    expect(build("hourglass", 1, {}, failing)).toMatchObject({
      tooLarge: true,
      message: "This chart could not be laid out (too deep). Choose fewer generations or fewer people.",
    });
  });

  it.each([
    [20_000, {}, {}, undefined],
    [20_001, { scale: 10_000 }, {}, "This chart has 20,001 boxes, more than the 20,000 that can be drawn. Choose fewer generations."],
    [
      20_001,
      { includeEmptyBranches: true },
      {},
      "This chart has 20,001 boxes, more than the 20,000 that can be drawn. Choose fewer generations or turn off Include empty branches.",
    ],
    [
      5,
      { scale: 10_000 },
      { pageOverflow: 1_500 },
      "This chart needs more than 1,000 pages in Book layout. Choose more generations per page, Poster or Fit to one page, or fewer generations.",
    ],
    [5, { scale: 10_000 }, {}, "This chart needs 25,854 pages, more than the 1,000 that can be printed. Choose Fit to one page, a smaller scale, or fewer generations."],
  ] as const)("checks %d boxes against the limits", (boxes, changes, extra, message) => {
    const result = build("hourglass", 1, { includeEmptyBranches: false, ...changes }, layouter(boxes, { ...extra, width: 1000, height: 1000 }));
    expect(result.message).toBe(message);
    expect(result.tooLarge).toBe(message === undefined ? undefined : true);
  });

  it("lays out and pages the book layout only for the vertical pedigree", () => {
    const layout = layouter();
    build("hourglass", 1, { layout: "book" }, layout);
    build("verticalPedigree", 1, { layout: "book" }, layout);
    expect(layout.mock.calls.map((call) => (call[3] as ChartOptions).layout)).toEqual(["poster", "book"]);
  });

  it("reuses the layout when only drawing or paging options change", () => {
    const layout = layouter();
    const graph = graphOf();
    build("hourglass", 1, {}, layout, graph);
    build("hourglass", 1, { lineColor: "#ff0000", paper: "a4", scale: 50, title: "Ours", boxStyles: { root: {} } }, layout, graph);
    build("hourglass", 1, { fonts: { name: { color: "#ff0000" } } }, layout, graph);
    expect(layout).toHaveBeenCalledTimes(1);
    build("hourglass", 1, { fonts: { name: { size: 9 } } }, layout, graph);
    build("hourglass", 1, {}, layout, graphOf());
    expect(layout).toHaveBeenCalledTimes(3);
  });

  it("keeps at most eight layouts per graph, dropping the least recently used", () => {
    const layout = layouter();
    const graph = graphOf();
    for (const generations of [1, 2, 3, 4, 5, 6, 7, 8]) build("hourglass", 1, { generations }, layout, graph);
    build("hourglass", 1, { generations: 1 }, layout, graph);
    build("hourglass", 1, { generations: 9 }, layout, graph);
    build("hourglass", 1, { generations: 1 }, layout, graph);
    expect(layout).toHaveBeenCalledTimes(9);
    build("hourglass", 1, { generations: 2 }, layout, graph);
    expect(layout).toHaveBeenCalledTimes(10);
  });

  it("shrinks the fonts of a relationship chart until it fits one page", () => {
    const layout = layouter();
    const options = { relationFrom: 2, autoReduceFont: true, fonts: { name: { size: 10 }, place: { bold: true } } };
    const result = build("relationship", 1, options, layout);
    expect(result.pages.count).toBe(1);
    // One step of 5 % and the few per cent the default scale gives up to save a sheet.
    expect(result.options).toMatchObject({ fontSize: 8.5, fonts: { name: { size: 9.5 }, place: { bold: true } } });
    expect(result.pages.scale).toBeLessThan(1);
    expect(result.pages.drawOptions).toBe(result.options);
    const fitting = build("relationship", 1, { ...options, fontSize: 7 }, layouter());
    expect(fitting.options).toMatchObject({ fontSize: 7, fonts: { name: { size: 10 } } });
    expect(fitting.pages.drawOptions).toBeUndefined();
    expect(build("relationship", 1, { ...options, autoReduceFont: false }, layouter()).pages.count).toBe(2);
  });

  it("masks hidden names in a typed title but not the names shown unmasked", () => {
    const graph = graphOf(true);
    expect(build("hourglass", 2, {}, layouter(), graph).title).toBe("Hourglass Chart for Living");
    expect(build("hourglass", 1, { title: "Tom Hale and Kim Hale" }, layouter(1), graph).title).toBe("Tom Hale and Living");
    expect(build("hourglass", 1, { title: "Tom and Kim Hale" }, layouter(1), graphOf()).title).toBe("Tom and Kim Hale");
  });
});
