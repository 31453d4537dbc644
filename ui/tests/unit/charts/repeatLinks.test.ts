// The dotted links of an extended family chart between the boxes of a
// person drawn more than once.
import { describe, expect, it } from "vitest";
import type { ChartBox } from "../../../src/charts/engine/chartLayout";
import { repeatLinks } from "../../../src/charts/layouts/repeatLinks";

// Rows 40 points apart, boxes 20 high centred on their row, so the gap below a row is 20 points.
const ROWS = new Map([
  [0, 0],
  [1, 40],
  [2, 80],
]);
const GAP = 20;
const REACH = 400;

function box(personId: number, gen: number, x: number, duplicate = 1): ChartBox {
  return { key: `${personId}-${gen}-${x}`, personId, x, y: ROWS.get(gen)! - 10, w: 80, h: 20, lines: [], photo: false, sex: "Unknown", empty: false, ...(duplicate ? { duplicate } : {}), root: false, masked: false, gen };
}

describe("links between the boxes of a repeated person", () => {
  it.each([
    ["links boxes in one row", [box(1, 0, 0), box(1, 0, 200)], [[[72, 10], [72, 14.4], [208, 14.4], [208, 10]]]],
    ["links boxes in neighbouring rows, the lower box entered from above", [box(1, 1, 300), box(1, 0, 0)], [[[72, 10], [72, 14.4], [308, 14.4], [308, 30]]]],
    ["links boxes in the lowest row below them", [box(1, 2, 0), box(1, 2, 100)], [[[72, 90], [72, 92.5], [108, 92.5], [108, 90]]]],
    ["leaves boxes beyond reach to their numbers", [box(1, 0, 0), box(1, 0, 500)], []],
    ["leaves boxes two rows apart to their numbers", [box(1, 0, 0), box(1, 2, 100)], []],
    ["links no boxes of persons drawn once", [box(1, 0, 0, 0), box(1, 0, 100, 0)], []],
  ])("%s", (_, boxes, expected) => {
    expect(repeatLinks(boxes, ROWS, GAP, REACH)).toEqual(expected.map((points) => ({ points, dotted: true })));
  });

  it("chains three boxes of one person left to right and keeps crossing links in lanes of their own", () => {
    const lines = repeatLinks([box(1, 0, 0), box(1, 0, 300), box(2, 0, 100), box(2, 0, 200), box(1, 0, 150)], ROWS, GAP, REACH);
    expect(lines).toHaveLength(3);
    const lanes = lines.map((line) => line.points[1]![1]);
    // Person 1's links 0–150 and 150–300 and person 2's 100–200 overlap in turn: no two overlapping share a lane.
    const spans = lines.map((line) => [Math.min(line.points[0]![0], line.points[3]![0]), Math.max(line.points[0]![0], line.points[3]![0])]);
    for (let a = 0; a < lines.length; a++)
      for (let b = a + 1; b < lines.length; b++) if (spans[a]![0]! < spans[b]![1]! && spans[b]![0]! < spans[a]![1]!) expect(lanes[a]).not.toBe(lanes[b]);
  });

  it("leaves a link out when every lane of its gap is taken", () => {
    // Seven persons repeated across the same stretch of one gap: six lanes, so the seventh keeps its number alone.
    const boxes = [1, 2, 3, 4, 5, 6, 7].flatMap((id) => [box(id, 0, id), box(id, 0, 300 + id)]);
    expect(repeatLinks(boxes, ROWS, GAP, REACH)).toHaveLength(6);
  });
});
