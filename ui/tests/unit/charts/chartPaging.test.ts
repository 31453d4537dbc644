import { describe, expect, it } from "vitest";
import { defaultChartOptions, type ChartOptions } from "../../../src/charts/engine/chartOptions";
import { emptyChartLayout, type ChartLayout } from "../../../src/charts/engine/chartLayout";
import { chartPageOfBox, fillingOrientation, pageDrawsBox, pageTile, paginateChart, seamCuts } from "../../../src/charts/engine/paginateChart";
import { posterSize } from "../../../src/charts/drawing/chartSvg";
import type { ChartBox } from "../../../src/charts/engine/chartLayout";

// Letter portrait with half-inch margins: 540 × 720 printable points.
const letter = (changes: Partial<ChartOptions> = {}): ChartOptions => ({ ...defaultChartOptions("hourglass"), orientation: "portrait", ...changes });
const sized = (width: number, height: number): ChartLayout => ({ ...emptyChartLayout(), width, height });
const POSTER_BAND = 2.2 * 9;

describe("paginateChart", () => {
  it("never enlarges a chart fitted to one page beyond 200 %", () => {
    expect(paginateChart(sized(10, 10), letter({ layout: "fit" }), "T", "poster")).toMatchObject({ scale: 2, cols: 1, rows: 1, count: 1 });
    const wide = paginateChart(sized(5240, 100), letter({ layout: "fit" }), "T", "poster");
    expect(wide.scale).toBeCloseTo(0.1);
  });

  it.each([
    ["exactly the printable width", 524, 100, 1],
    ["a little more, at a chosen scale", 524.5 / 0.9, 90, 2],
    ["exactly, after rounding", (540 - 16) / 0.3, 30, 1],
    ["a little more, at the default scale", 524 / 0.96, 100, 1],
    ["more than a few per cent more, at the default scale", 524 / 0.94, 100, 2],
  ])("takes one column per printable width: %s", (_case, width, scale, cols) => {
    expect(paginateChart(sized(width, 10), letter({ scale }), "T", "poster").cols).toBe(cols);
  });

  it("makes a chart at the default scale that misses its sheets by a few per cent just small enough to fit them", () => {
    // 7.6 inches on 7.5 inches of printable width (less the inner inset).
    const setup = paginateChart(sized(7.6 * 72, 100), letter(), "T", "poster");
    expect(setup).toMatchObject({ cols: 1, rows: 1, count: 1 });
    expect(setup.scale).toBeCloseTo((540 - 16) / (7.6 * 72));
    // A poster two sheets and a little wide takes two.
    expect(paginateChart(sized(1070, 100), letter(), "T", "poster")).toMatchObject({ cols: 2, scale: (1080 - 16) / 1070 });
  });

  it("counts the title band in the rows and numbers the poster's pages", () => {
    const setup = paginateChart(sized(1000 / 0.99, (720 - POSTER_BAND - 16 + 1) / 0.99), letter({ scale: 99 }), "T", "poster");
    expect(setup).toMatchObject({ cols: 2, rows: 2, count: 4, posterW: 1080, posterH: 1440, pw: 540, ph: 720 });
    expect(setup.titleSize).toBe(9);
    expect(setup.tiles).toBeUndefined();
  });

  it.each([
    [3, 144],
    [0, 0],
    [-1, 0],
    [1, 72],
  ])("uses a margin of %d inches as %d points", (margin, points) => {
    expect(paginateChart(sized(10, 10), letter({ margin }), "T", "poster")).toMatchObject({ margin: points, pw: 612 - 2 * points });
  });

  it("centres the poster chart both ways, the report style across only", () => {
    const poster = paginateChart(sized(100, 100), letter(), "T", "poster");
    expect(poster.x0).toBeCloseTo(8 + (540 - 16 - 100) / 2);
    expect(poster.y0).toBeCloseTo(POSTER_BAND + 8 + (720 - POSTER_BAND - 16 - 100) / 2);
    expect(paginateChart(sized(100, 100), letter({ centerTree: false }), "T", "poster")).toMatchObject({ x0: 8, y0: POSTER_BAND + 8 });
    const report = paginateChart(sized(100, 100), letter({ centerTree: false }), "T", "report");
    expect(report.titleSize).toBeCloseTo(11.2);
    expect(report.x0).toBeCloseTo(8 + (540 - 16 - 100) / 2);
    expect(report.y0).toBeCloseTo(2.6 * 11.2 + 8);
    expect(paginateChart(sized(2000, 100), letter(), "T", "poster")).toMatchObject({ cols: 4, x0: 8 + (2160 - 16 - 2000) / 2 });
  });

  it("pages a book under one scale that fits its largest page", () => {
    const book = { ...sized(1048, 300), pages: [sized(262, 100), sized(1048, 300)] };
    const setup = paginateChart(book, letter(), "T", "poster");
    expect(setup).toMatchObject({ cols: 1, rows: 2, count: 2, posterW: 540, posterH: 1440, scale: 0.5 });
    expect(setup.book![0]!.x0).toBeCloseTo(8 + (524 - 131) / 2);
    expect(setup.book![1]!.x0).toBeCloseTo(8);
    const noteBand = 2 * 7;
    expect(setup.book![1]!.y0).toBeCloseTo(POSTER_BAND + 8 + (720 - POSTER_BAND - 16 - noteBand - 150) / 2);
    expect(paginateChart({ ...sized(10, 10), pages: [sized(10, 10)] }, letter({ scale: 80 }), "T", "poster").scale).toBe(0.8);
  });
});

// Boxes of a chart one row high, each given by its left edge and width.
const boxesAt = (width: number, spans: [number, number][]): ChartLayout => ({
  ...sized(width, 40),
  boxes: spans.map(([x, w], index) => ({ key: `n${index}`, personId: index, x, y: 0, w, h: 40, lines: [], photo: false, sex: "Male", empty: false, root: index === 0, masked: false, gen: 0 }) satisfies ChartBox),
});
const cutsAcross = (layout: ChartLayout, setup: ReturnType<typeof paginateChart>) =>
  seamCuts(layout.boxes.map((box) => ({ start: box.x, end: box.x + box.w, weight: 1 })), setup.scale, setup.x0, setup.pw);

describe("poster seams", () => {
  it("moves the chart within the poster's free room, no further than needed, so no box is cut where two sheets meet", () => {
    // Centred, the box at 480 would stand at 520–600 across the seam at 540.
    const layout = boxesAt(1000, [[480, 80], [0, 80], [920, 80]]);
    const setup = paginateChart(layout, letter(), "T", "poster");
    expect(setup).toMatchObject({ cols: 2, rows: 1 });
    expect(cutsAcross(layout, setup)).toBe(0);
    expect(setup.x0).toBeGreaterThanOrEqual(62);
    expect(setup.x0).toBeLessThan(63);
    expect(chartPageOfBox({ ...layout.boxes[0]!, x: 480, w: 1 }, setup)).toBe(chartPageOfBox({ ...layout.boxes[0]!, x: 559, w: 1 }, setup));
  });

  it("takes one more column when the free room cannot keep a box whole and the wider poster can", () => {
    const layout = boxesAt(1060, [[500, 80]]);
    const setup = paginateChart(layout, letter(), "T", "poster");
    expect(setup).toMatchObject({ cols: 3, count: 3 });
    expect(cutsAcross(layout, setup)).toBe(0);
  });

  it("lets the pages overlap where no place of the chart keeps every box whole, each box drawn whole on one page", () => {
    const layout = boxesAt(2000, Array.from({ length: 24 }, (_, index): [number, number] => [index * 83, 80]));
    const setup = paginateChart(layout, letter({ scale: 99 }), "T", "poster");
    expect(setup.tiles).toBeDefined();
    const tiles = Array.from({ length: setup.count }, (_, index) => pageTile(setup, index));
    for (const [index, tile] of tiles.entries()) {
      expect(tile).toMatchObject({ width: 540, height: 720 });
      if (index > 0) expect(tile.left).toBeLessThanOrEqual(tiles[index - 1]!.left + 540);
    }
    for (const box of layout.boxes) {
      const [left, right] = [setup.x0 + box.x * setup.scale, setup.x0 + (box.x + box.w) * setup.scale];
      const holding = tiles.flatMap((tile, index) => (left >= tile.left && right <= tile.left + tile.width ? [index] : []));
      expect(holding.length).toBeGreaterThan(0);
      // Drawn on the pages that hold it whole, and on no page that cuts it.
      for (let index = 0; index < setup.count; index++) expect(pageDrawsBox(box, setup, index)).toBe(holding.includes(index));
      expect(holding).toContain(chartPageOfBox(box, setup));
    }
    expect(posterSize(setup).width).toBe(tiles[tiles.length - 1]!.left + 540);
  });

  it.each([206, 309, 412, 515])("keeps the primary person's box at %d whole when some box must be cut", (rootX) => {
    // Boxes 3 points apart, each more than a third of a page long at this scale, so no page can begin
    // early enough to show the box its neighbour's edge cuts: some box is cut; never the primary person's (the first).
    const spans: [number, number][] = [[rootX, 100], ...Array.from({ length: 12 }, (_, index): [number, number] => [index * 103, 100]).filter(([x]) => x !== rootX)];
    const layout = boxesAt(1233, spans);
    const setup = paginateChart(layout, letter({ scale: 300 }), "T", "poster");
    const tiles = Array.from({ length: setup.count }, (_, index) => pageTile(setup, index));
    const whole = (box: ChartBox) => {
      const [left, right] = [setup.x0 + box.x * setup.scale, setup.x0 + (box.x + box.w) * setup.scale];
      return tiles.some((tile) => left >= tile.left && right <= tile.left + tile.width);
    };
    expect(whole(layout.boxes[0]!)).toBe(true);
    expect(layout.boxes.some((box) => !whole(box))).toBe(true);
  });

  it("moves a chart down so its rows stay whole on the sheets", () => {
    const tall: ChartLayout = { ...sized(100, 1000), boxes: [{ ...boxesAt(100, [[0, 100]]).boxes[0]!, y: 660, h: 40 }] };
    const setup = paginateChart(tall, letter(), "T", "poster");
    const top = setup.y0 + 660 * setup.scale;
    expect(Math.floor(top / setup.ph)).toBe(Math.floor((top + 40) / setup.ph));
  });

  it("leaves the relationship chart centred across and at the top, as its report style sets it", () => {
    const layout = boxesAt(1000, [[480, 80]]);
    const setup = paginateChart(layout, letter(), "T", "report");
    expect(setup.x0).toBeCloseTo(8 + (setup.posterW - 16 - 1000) / 2, 0);
    expect(setup.y0).toBeCloseTo(2.6 * 11.2 + 8);
  });
});

describe("fillingOrientation", () => {
  it.each([
    ["a wide chart", 3000, 200, "portrait", "landscape"],
    ["a tall chart", 200, 3000, "landscape", "portrait"],
    ["a wide chart already landscape", 3000, 200, "landscape", "landscape"],
  ] as const)("turns the sheet for %s", (_case, width, height, from, to) => {
    expect(fillingOrientation(sized(width, height), letter({ orientation: from }), "poster")).toBe(to);
  });
});

describe("chartPageOfBox", () => {
  const setup = paginateChart(sized(1500, 1000), letter(), "T", "poster");
  it.each([
    [{ x: 0, y: 0, w: 10, h: 10 }, 0],
    [{ x: 600, y: 0, w: 10, h: 10 }, 1],
    [{ x: 1400, y: 900, w: 10, h: 10 }, 5],
    [{ x: 99999, y: 99999, w: 10, h: 10 }, 5],
    [{ x: 1400, y: 900, w: 10, h: 10, page: 3 }, 3],
  ])("puts %j on page %d", (box, page) => {
    expect(setup).toMatchObject({ cols: 3, rows: 2 });
    expect(chartPageOfBox(box, setup)).toBe(page);
  });
});
