import { describe, expect, it } from "vitest";
import { buildChartGraph } from "../../../src/charts/engine/chartGraph";
import { defaultChartOptions, type ChartOptions } from "../../../src/charts/engine/chartOptions";
import { relationshipChart } from "../../../src/charts/layouts/relationshipChart";
import type { KinshipLabel } from "../../../src/charts/layouts/relationshipPath";
import { snapshotOf } from "./chartSnapshot";

// Spells out what the chart asks of the kinship label.
const kinship: KinshipLabel = ({ up, down, sex, half }) => (up === 0 && down === 0 ? "self" : `${half ? "half " : ""}${up}/${down} ${sex}`);

// Finn and Mae's children Ray and Ida; Ray and Sue's son Tim; Sue and Jon's daughter Ann;
// Mae and Otto's son Lee, Ray's half brother; Zoe unrelated.
const graph = buildChartGraph(
  snapshotOf(
    [
      { id: 1, name: "Ray Lund", sex: "Male" },
      { id: 2, name: "Finn Lund", sex: "Male" },
      { id: 3, name: "Mae Lund", sex: "Female" },
      { id: 5, name: "Sue Lund", sex: "Female" },
      { id: 6, name: "Tim Lund", sex: "Male" },
      { id: 7, name: "Ida Lund", sex: "Female" },
      { id: 8, name: "Jon Fry", sex: "Male" },
      { id: 9, name: "Ann Fry", sex: "Female" },
      { id: 11, name: "Lee Dahl", sex: "Male" },
      { id: 12, name: "Otto Dahl", sex: "Male" },
      { id: 20, name: "Zoe Vale", sex: "Female" },
    ],
    [
      { id: 10, partners: [2, 3], children: [1, 7] },
      { id: 12, partners: [1, 5], children: [6] },
      { id: 13, partners: [8, 5], children: [9] },
      { id: 14, partners: [12, 3], children: [11] },
    ],
  ),
  { includePrivate: false, privatizeLiving: false },
  2026,
);
const options = (changes: Partial<ChartOptions> = {}): ChartOptions => ({ ...defaultChartOptions("relationship"), ...changes });
const chart = (from: number, to: number, changes: Partial<ChartOptions> = {}, preparer: string[] = []) =>
  relationshipChart(graph, from, to, options(changes), preparer, kinship);
const byName = (layout: ReturnType<typeof chart>, name: string) => layout.boxes.find((box) => box.lines[0]!.text === name)!;

describe("relationshipChart", () => {
  it("prints a person related to themself as one box labelled Self", () => {
    const layout = chart(1, 1);
    expect(layout.texts[0]).toMatchObject({ text: "Ray Lund is the same person as Ray Lund", x: 0, y: 9, anchor: "start", size: 8.5 });
    expect(layout.boxes).toHaveLength(1);
    expect(layout.boxes[0]).toMatchObject({ label: "Self", root: true, w: 225 });
  });

  it("draws a blood line under the common ancestor couple in two columns", () => {
    const layout = chart(6, 7, { civilCanon: true });
    expect(layout.texts.map((text) => text.text)).toEqual(["Ida Lund is the 2/1 Female of Tim Lund", "Civil: 3    Canon: 2"]);
    const [finn, mae, ray, tim, ida] = ["Finn Lund", "Mae Lund", "Ray Lund", "Tim Lund", "Ida Lund"].map((name) => byName(layout, name));
    expect(finn).toMatchObject({ x: 0, w: 2 * 225 + 10.8, split: 225 + 5.4, label: "2/0 Male" });
    expect(mae).toMatchObject({ x: 225 + 10.8, noBorder: true, h: finn!.h });
    expect(mae!.label).toBeUndefined();
    expect([ray!.x, tim!.x, ida!.x]).toEqual([0, 0, 225 + 10.8]);
    expect(ray!.y).toBe(ida!.y);
    expect(tim!.y).toBeGreaterThan(ray!.y + ray!.h);
    expect([ray!.label, tim!.label, ida!.label]).toEqual(["1/0 Male", "Self", "2/1 Female"]);
    expect(layout.lines.filter((line) => line.dotted)).toHaveLength(1);
    expect(layout.width).toBe(2 * 225 + 10.8);
  });

  it("marks the persons past a common ancestor of two couples as half relatives", () => {
    const layout = chart(1, 11);
    expect(layout.texts[0]!.text).toBe("Lee Dahl is the half 1/1 Male of Ray Lund");
  });

  it("labels a relationship by marriage with step words in one column", () => {
    const layout = chart(1, 9);
    expect(layout.texts[0]!.text).toBe("Ann Fry is the daughter of wife of Ray Lund");
    expect(layout.boxes.map((box) => [box.label, box.x])).toEqual([
      ["Self", (225 + 10.8) / 2],
      ["Wife", (225 + 10.8) / 2],
      ["Daughter of wife", (225 + 10.8) / 2],
    ]);
    expect(layout.lines).toHaveLength(2);
  });

  it("says when two persons are not related, and prints the preparer below", () => {
    const layout = chart(1, 20, { relationshipLabels: false, includePreparer: true }, ["Ann Lee", "Oakford"]);
    expect(layout.texts.map((text) => text.text)).toEqual(["Zoe Vale is not related to Ray Lund", "Prepared by: Ann Lee", "Oakford"]);
    expect(layout.lines).toEqual([]);
    expect(layout.boxes.every((box) => box.label === undefined)).toBe(true);
    const [first, second] = layout.texts.slice(1);
    expect(second!.y - first!.y).toBeCloseTo(1.3 * 8);
  });
});
