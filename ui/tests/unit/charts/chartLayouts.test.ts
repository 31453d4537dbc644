import { describe, expect, it } from "vitest";
import { buildChart } from "../../../src/charts/engine/buildChart";
import { buildChartGraph, type ChartGraph } from "../../../src/charts/engine/chartGraph";
import type { ChartKindId } from "../../../src/charts/engine/chartKinds";
import type { ChartBox, ChartLayout } from "../../../src/charts/engine/chartLayout";
import { defaultChartOptions, type ChartOptions } from "../../../src/charts/engine/chartOptions";
import { descendantFamilies } from "../../../src/charts/layouts/descendantFamilies";
import { generationLabel } from "../../../src/charts/layouts/generationLabels";
import { layoutChart } from "../../../src/charts/layouts/layoutChart";
import { snapshotOf, type FixtureCouple, type FixturePerson } from "./chartSnapshot";

const YEAR = 2026;
const graphOf = (people: FixturePerson[], couples: FixtureCouple[] = [], privatizeLiving = false) =>
  buildChartGraph(snapshotOf(people, couples), { includePrivate: false, privatizeLiving }, YEAR);
const lay = (kind: ChartKindId, graph: ChartGraph, rootId: number, changes: Partial<ChartOptions> = {}) =>
  layoutChart(kind, graph, rootId, { ...defaultChartOptions(kind), ...changes }, []);
const names = (layout: ChartLayout) => layout.boxes.map((box) => box.lines[0]!.text);
const boxOf = (layout: ChartLayout, name: string) => layout.boxes.find((box) => box.lines[0]!.text.endsWith(name))!;
const centreX = (box: ChartBox) => box.x + box.w / 2;

// Ray's parents Finn and Mae; Mae's mother Gwen; Ray's wife Sue and their son Tim; Ray's sister Ida.
const people: FixturePerson[] = [
  { id: 1, name: "Ray Lund", sex: "Male", birth: "1950" },
  { id: 2, name: "Finn Lund", sex: "Male", death: "1990" },
  { id: 3, name: "Mae Lund", sex: "Female" },
  { id: 4, name: "Gwen Holt", sex: "Female" },
  { id: 5, name: "Sue Lund", sex: "Female" },
  { id: 6, name: "Tim Lund", sex: "Male", birth: "1980" },
  { id: 7, name: "Ida Lund", sex: "Female" },
];
const couples: FixtureCouple[] = [
  { id: 10, partners: [2, 3], children: [1, 7] },
  { id: 11, partners: [null, 4], children: [3] },
  { id: 12, partners: [1, 5], children: [6] },
];
const lunds = graphOf(people, couples);

describe("pedigree family layouts", () => {
  it("draws a root without parents as one box, beside its spouses when asked", () => {
    const alone = graphOf([people[0]!, people[4]!], [{ id: 12, partners: [1, 5] }]);
    expect(names(lay("verticalPedigree", alone, 1, { includeEmptyBranches: false, includeSpouses: false }))).toEqual(["Ray Lund"]);
    const layout = lay("verticalPedigree", alone, 1, { includeEmptyBranches: false });
    expect(names(layout)).toEqual(["Ray Lund", "Sue Lund"]);
    expect(layout.lines).toEqual([expect.objectContaining({ double: true })]);
    expect(layout.boxes[0]).toMatchObject({ x: 0, root: true, gen: 0 });
  });

  it("fills every ancestor generation with empty boxes to print as forms", () => {
    const layout = lay("verticalPedigree", lunds, 1, { includeSpouses: false });
    expect(layout.boxes).toHaveLength(15);
    expect(layout.boxes.filter((box) => box.empty)).toHaveLength(11);
    expect(layout.boxes.filter((box) => box.gen === -3)).toHaveLength(8);
    expect(boxOf(layout, "Finn Lund").y).toBeLessThan(boxOf(layout, "Ray Lund").y);
    expect(boxOf(layout, "Finn Lund").x).toBeLessThan(boxOf(layout, "Mae Lund").x);
  });

  it("keeps an unknown father's column empty with perfect spacing", () => {
    const options = { includeEmptyBranches: false, includeSpouses: false, generations: 2 };
    const collapsed = lay("verticalPedigree", lunds, 1, options);
    expect(names(collapsed)).toEqual(["Ray Lund", "Finn Lund", "Mae Lund", "Gwen Holt"]);
    expect(centreX(boxOf(collapsed, "Gwen Holt"))).toBeCloseTo(centreX(boxOf(collapsed, "Mae Lund")));
    const perfect = lay("verticalPedigree", lunds, 1, { ...options, spacing: "perfect" });
    expect(perfect.boxes).toHaveLength(4);
    expect(centreX(boxOf(perfect, "Gwen Holt"))).toBeGreaterThan(centreX(boxOf(perfect, "Mae Lund")) + 1);
  });

  it("numbers a couple who are ancestors twice and expands them once", () => {
    // Kit's parents Finn and Mae are both children of Abe and Bea; Abe's father is Cal.
    const kin = graphOf(
      [
        { id: 1, name: "Kit Moss" },
        { id: 2, name: "Finn Moss", sex: "Male" },
        { id: 3, name: "Mae Moss", sex: "Female" },
        { id: 4, name: "Abe Moss", sex: "Male" },
        { id: 5, name: "Bea Moss", sex: "Female" },
        { id: 6, name: "Cal Moss", sex: "Male" },
      ],
      [
        { id: 10, partners: [2, 3], children: [1] },
        { id: 11, partners: [4, 5], children: [2, 3] },
        { id: 12, partners: [6, null], children: [4] },
      ],
    );
    const layout = lay("verticalPedigree", kin, 1, { includeEmptyBranches: false, duplicateAncestors: false, generations: 4 });
    expect(names(layout).sort()).toEqual(["Cal Moss", "Finn Moss", "Kit Moss", "Mae Moss", "[1] Abe Moss", "[1] Abe Moss", "[2] Bea Moss", "[2] Bea Moss"].sort());
    expect(layout.boxes.filter((box) => box.duplicate !== undefined)).toHaveLength(4);
    expect(layout.duplicates).toEqual([4, 5]);
    expect(names(lay("verticalPedigree", kin, 1, { includeEmptyBranches: false, generations: 4 })).filter((name) => name === "Cal Moss")).toHaveLength(2);
  });

  it("lays the hourglass's descendants below and the horizontal one's to the left", () => {
    const vertical = lay("hourglass", lunds, 1, { generations: 1 });
    expect(names(vertical)).toEqual(["Ray Lund", "Sue Lund", "Tim Lund", "Finn Lund", "Mae Lund"]);
    expect(boxOf(vertical, "Tim Lund").y).toBeGreaterThan(boxOf(vertical, "Ray Lund").y);
    const horizontal = lay("horizontalHourglass", lunds, 1, { generations: 1, includeSiblings: false });
    expect(boxOf(horizontal, "Tim Lund").x).toBeLessThan(boxOf(horizontal, "Ray Lund").x);
    expect(boxOf(horizontal, "Finn Lund").x).toBeGreaterThan(boxOf(horizontal, "Ray Lund").x);
    expect(Math.min(...horizontal.boxes.map((box) => box.x))).toBe(0);
    expect(Math.min(...horizontal.boxes.map((box) => box.y))).toBe(0);
  });

  it("shows the siblings beside the root, their parents' line reaching them too", () => {
    const layout = lay("hourglass", lunds, 1, { generations: 1, descendantGenerations: 0, includeSpouses: false, includeSiblings: true });
    expect(names(layout)).toEqual(["Ray Lund", "Ida Lund", "Finn Lund", "Mae Lund"]);
    const middle = (box: ChartBox) => box.y + box.h / 2;
    expect(middle(boxOf(layout, "Ida Lund"))).toBe(middle(boxOf(layout, "Ray Lund")));
    const stems = layout.lines.filter((line) => line.points[0]![0] === line.points[1]![0]);
    const idaTop = boxOf(layout, "Ida Lund").y;
    expect(stems.some((line) => line.points.some(([x, y]) => y === idaTop && x === centreX(boxOf(layout, "Ida Lund"))))).toBe(true);
  });

  it("packs the horizontal hourglass's columns by their contours", () => {
    // Ray's children Amy and Cy have three children each; Bo in between has none.
    const kids = [2, 3, 4, 5, 6, 7, 8, 9, 10];
    const brood = graphOf(
      [{ id: 1, name: "Ray Lund", sex: "Male" }, ...kids.map((id) => ({ id, name: `Kid${id} Lund` }))],
      [
        { id: 20, partners: [1, null], children: [2, 3, 4] },
        { id: 21, partners: [2, null], children: [5, 6, 7] },
        { id: 22, partners: [4, null], children: [8, 9, 10] },
      ],
    );
    const options = { generations: 0, descendantGenerations: 2, includeSiblings: false, includeEmptyBranches: false };
    const sideBySide = lay("horizontalHourglass", brood, 1, options);
    const packed = lay("horizontalHourglass", brood, 1, { ...options, overlap: "columns" });
    expect(packed.height).toBeLessThan(sideBySide.height - 5);
    const overlaps = (a: ChartBox, b: ChartBox) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    expect(packed.boxes.some((a, i) => packed.boxes.some((b, j) => i < j && overlaps(a, b)))).toBe(false);
    const ray = packed.boxes.find((box) => box.personId === 1)!;
    const [amy, cy] = [2, 4].map((id) => packed.boxes.find((box) => box.personId === id)!);
    expect(ray.y + ray.h / 2).toBeCloseTo((amy!.y + amy!.h / 2 + cy!.y + cy!.h / 2) / 2);
  });

  it("stacks the last descendant generation of a vertical hourglass", () => {
    const layout = lay("hourglass", lunds, 2, { generations: 0, descendantGenerations: 2, includeSpouses: false, lastGenerationVertical: true });
    expect(names(layout)).toEqual(["Finn Lund", "Ray Lund", "Sue Lund", "Tim Lund", "Ida Lund"]);
    // Tim descends from Ray and Sue's couple, so he is listed under Sue.
    const [sue, tim] = [boxOf(layout, "Sue Lund"), boxOf(layout, "Tim Lund")];
    expect(tim.y).toBeGreaterThan(sue.y + sue.h);
    expect(tim.x).toBeCloseTo(sue.x + 3 * 3.15);
    expect(layout.lines.some((line) => line.points[0]![0] === line.points[1]![0] && Math.abs(line.points[0]![0] - (sue.x + 1.5 * 3.15)) < 1e-9)).toBe(true);
  });

  it("labels the generations of a vertical chart", () => {
    const layout = lay("hourglass", lunds, 1, { generations: 2, descendantGenerations: 1, showGenerationLabels: true });
    expect(layout.texts.map((text) => text.text)).toEqual(["Grandparents", "Parents", "Children"]);
    expect(layout.texts[0]).toMatchObject({ anchor: "end", bold: true, el: "label" });
    expect(lay("horizontalHourglass", lunds, 1, { showGenerationLabels: true }).texts).toEqual([]);
  });

  it.each([
    [-1, "Parents"],
    [-2, "Grandparents"],
    [-3, "Great-Grandparents"],
    [-4, "2nd Great-Grandparents"],
    [-5, "3rd Great-Grandparents"],
    [-13, "11th Great-Grandparents"],
    [-23, "21st Great-Grandparents"],
    [2, "Grandchildren"],
    [4, "2nd Great-Grandchildren"],
  ])("calls row %d %j", (row, label) => {
    expect(generationLabel(row)).toBe(label);
  });

  it("marks masked persons' boxes and answers an unknown root with an empty layout", () => {
    const masked = graphOf(people, couples, true);
    const layout = lay("hourglass", masked, 1, { generations: 1 });
    expect(boxOf(layout, "Living")).toMatchObject({ masked: true, personId: 1 });
    expect(boxOf(layout, "Finn Lund").masked).toBe(false);
    expect(lay("hourglass", masked, 99)).toMatchObject({ boxes: [], width: 0, height: 0 });
  });

  it("builds and pages a real hourglass chart", () => {
    const result = buildChart("hourglass", lunds, 1, defaultChartOptions("hourglass"), { preparer: [], layout: layoutChart });
    expect(result).toMatchObject({ title: "Hourglass Chart for Ray Lund", pages: { count: 1 } });
    expect(result.message).toBeUndefined();
    expect(result.layout.width).toBeGreaterThan(0);
  });

  it("builds a relationship chart named by the kinship words, counted from the root when no person is chosen", () => {
    const result = buildChart("relationship", lunds, 6, { ...defaultChartOptions("relationship"), relationFrom: 7 }, { preparer: [], layout: layoutChart });
    expect(result.message).toBeUndefined();
    expect(result.layout.texts[0]!.text).toBe("Tim Lund is the nephew of Ida Lund");
    expect(result.layout.boxes.map((box) => box.label)).toEqual(expect.arrayContaining(["Self", "Father", "Brother", "Nephew"]));
    expect(lay("relationship", lunds, 6).texts[0]!.text).toBe("Tim Lund is the same person as Tim Lund");
  });

  it("cuts a vertical pedigree into linked book pages", () => {
    const layout = lay("verticalPedigree", lunds, 1, { layout: "book", generationsPerPage: 2, generations: 3, includeSpouses: false });
    expect(layout.pages!.map(names)).toEqual([
      ["Ray Lund", "Finn Lund", "Mae Lund"],
      ["Mae Lund", "Name:", "Gwen Holt"],
    ]);
    expect(layout.pages![0]!.texts.map((text) => text.text)).toEqual(["Continued on", "page 2"]);
    expect(layout.pages![1]!.texts).toEqual([expect.objectContaining({ text: "Continued from page 1", italic: true, anchor: "middle", page: 1 })]);
    expect(layout.pages![1]!.boxes[0]).toMatchObject({ key: "p1.n0", page: 1, root: false });
    expect(layout.boxes).toHaveLength(6);
    expect(layout.pageOverflow).toBeUndefined();
  });

  it("stops a book at a thousand pages and says how many it needed", () => {
    // Every generation is the same two persons, so the ancestors double at each step.
    const pairs = Array.from({ length: 16 }, (_, generation) => [2 * generation + 1, 2 * generation + 2] as const);
    const collapsed = graphOf(
      [{ id: 100, name: "Zed Root" }, ...pairs.flatMap(([father, mother]) => [{ id: father, name: `F${father} X`, sex: "Male" }, { id: mother, name: `M${mother} X`, sex: "Female" }])],
      pairs.map(([father, mother], generation) => ({
        id: 1000 + generation,
        partners: [father, mother],
        children: generation === 0 ? [100] : [...pairs[generation - 1]!],
      })),
    );
    const layout = lay("verticalPedigree", collapsed, 100, { layout: "book", generationsPerPage: 2, generations: 15, includeEmptyBranches: false });
    expect(layout.pages).toHaveLength(1000);
    expect(layout.pageOverflow).toBe(2001);
    const result = buildChart("verticalPedigree", collapsed, 100, { ...defaultChartOptions("verticalPedigree"), layout: "book", generationsPerPage: 2, generations: 15 }, { preparer: [], layout: layoutChart });
    expect(result.message).toMatch(/^This chart needs more than 1,000 pages in Book layout\./);
  });

  it("walks a line of twenty thousand descendants without exhausting the stack", () => {
    const count = 20_000;
    const chain = graphOf(
      Array.from({ length: count }, (_, index) => ({ id: index + 1, name: `P${index + 1} Long` })),
      Array.from({ length: count - 1 }, (_, index) => ({ id: 100_000 + index, partners: [index + 1, null] as [number, null], children: [index + 2] })),
    );
    const family = descendantFamilies(chain, 1, 0, { allow: () => true, spouses: () => true, extras: true, stackedRow: null }, new Set());
    let depth = 0;
    for (let at = family; at.groups[0]; at = at.groups[0].kids[0]!) depth++;
    expect(depth).toBe(count - 1);
  });
});

describe("bow tie and family tree layouts", () => {
  it("spreads the father's side to the left and the mother's to the right", () => {
    const layout = lay("bowtie", lunds, 1, { generations: 3, includeSiblings: true });
    const [ray, finn, mae, gwen, ida] = ["Ray Lund", "Finn Lund", "Mae Lund", "Gwen Holt", "Ida Lund"].map((name) => boxOf(layout, name)) as ChartBox[];
    expect(finn!.x + finn!.w).toBeLessThan(ray!.x);
    expect(mae!.x).toBeGreaterThan(ray!.x + ray!.w);
    expect(gwen!.x).toBeGreaterThan(mae!.x + mae!.w);
    expect(ray!.y + ray!.h / 2).toBeCloseTo(mae!.y + mae!.h / 2 + 0.3 * ray!.h);
    expect(ida!.y).toBeGreaterThan(ray!.y + ray!.h);
    expect(layout.boxes.filter((box) => box.empty)).toHaveLength(11);
    const joins = layout.lines.filter((line) => line.points.length === 2 && line.points[0]![1] === line.points[1]![1] && line.points[0]![1] === mae!.y + mae!.h / 2);
    expect(joins.length).toBeGreaterThanOrEqual(2);
  });

  it("leaves out an unknown parent's side without empty branches", () => {
    const orphan = graphOf([people[3]!, people[2]!], [{ id: 11, partners: [null, 4], children: [3] }]);
    expect(names(lay("bowtie", orphan, 3, { includeEmptyBranches: false }))).toEqual(["Mae Lund", "Gwen Holt"]);
    expect(names(lay("bowtie", orphan, 3, { generations: 1 }))).toEqual(["Mae Lund", "Name:", "Gwen Holt"]);
  });

  it("fans the ancestors out above the primary person", () => {
    const layout = lay("familyTree", lunds, 1, { generations: 2 });
    expect(layout.boxes.map((box) => box.key)).toEqual(["t0", "t1", "t2", "t3", "t4", "t5", "t6"]);
    const [ray, finn, mae] = ["Ray Lund", "Finn Lund", "Mae Lund"].map((name) => boxOf(layout, name)) as ChartBox[];
    expect(ray!.y).toBeGreaterThan(finn!.y + finn!.h);
    expect(centreX(finn!)).toBeLessThan(centreX(ray!));
    expect(centreX(mae!)).toBeGreaterThan(centreX(ray!));
    expect(centreX(finn!) + centreX(mae!)).toBeCloseTo(2 * centreX(ray!));
    expect(layout.lines).toHaveLength(6);
    expect(layout.lines[0]!.points).toEqual([
      [centreX(ray!), ray!.y],
      [centreX(finn!), finn!.y + finn!.h],
    ]);
  });

  it("draws the extended family in generation rows, strangers below when asked", () => {
    // Sue also has a daughter Ann with Jon; Zoe is unrelated, and Gwen lies beyond one generation up.
    const wider = graphOf(
      [...people, { id: 8, name: "Jon Fry", sex: "Male" }, { id: 9, name: "Ann Fry", sex: "Female" }, { id: 20, name: "Zoe Vale", sex: "Female" }],
      [...couples, { id: 13, partners: [8, 5], children: [9] }],
    );
    const layout = lay("extendedFamily", wider, 1, { generations: 1, descendantGenerations: 1 });
    const rowOf = (name: string) => boxOf(layout, name).gen;
    expect(["Finn Lund", "Mae Lund", "Ray Lund", "Ida Lund", "Sue Lund", "Jon Fry", "Tim Lund", "Ann Fry"].map(rowOf)).toEqual([-1, -1, 0, 0, 0, 0, 1, 1]);
    expect(layout.boxes.some((box) => box.personId === 4 || box.personId === 20)).toBe(false);
    expect(boxOf(layout, "Jon Fry").y).toBe(boxOf(layout, "Sue Lund").y);
    const everyone = lay("extendedFamily", wider, 1, { generations: 1, descendantGenerations: 1, includeAllIndividuals: true });
    expect(boxOf(everyone, "Zoe Vale").gen).toBe(3);
    expect(boxOf(everyone, "Gwen Holt").gen).toBe(3);
    // Sue stands in Ray's family and again in her family with Jon.
    expect(everyone.duplicates).toEqual([5]);
    expect(everyone.boxes.filter((box) => box.duplicate === 1).map((box) => box.lines[0]!.text)).toEqual(["[1] Sue Lund", "[1] Sue Lund"]);
  });

  // Three couples at the top: Ray's parents, Sue's and Tom's. Sue married Ray and Tom married Ray's sister
  // Ida, so each stands in Ray's parents' family and again as her or his parents' child. Ann, whose
  // father Bob is the top of his own family one row lower, married Ray's son.
  const inLaws = graphOf(
    [
      ...people.filter((person) => person.id !== 4),
      ...[
        [20, "Tom Ash", "Male"],
        [21, "Carl Ash", "Male"],
        [22, "Dora Ash", "Female"],
        [23, "Hal Rowe", "Male"],
        [24, "Joy Rowe", "Female"],
        [25, "Ann Kerr", "Female"],
        [26, "Bob Kerr", "Male"],
        [27, "Eve Lund", "Female"],
      ].map(([id, name, sex]) => ({ id: id as number, name: name as string, sex: sex as string })),
    ],
    [
      { id: 10, partners: [2, 3], children: [1, 7] },
      { id: 12, partners: [1, 5], children: [6] },
      { id: 20, partners: [20, 7] },
      { id: 21, partners: [21, 22], children: [20] },
      { id: 22, partners: [23, 24], children: [5] },
      { id: 23, partners: [6, 25], children: [27] },
      { id: 24, partners: [26, null], children: [25] },
    ],
  );

  it("seats the families that marry into each other side by side, each repeat beside the box it repeats and linked to it", () => {
    const layout = lay("extendedFamily", inLaws, 1, { generations: 1, descendantGenerations: 2 });
    // The markers keep the forest's numbering, row by row: Sue and Tom, then Ann.
    expect(layout.boxes.filter((box) => box.duplicate).map((box) => box.lines[0]!.text).sort()).toEqual([
      "[1] Sue Lund",
      "[1] Sue Lund",
      "[2] Tom Ash",
      "[2] Tom Ash",
      "[3] Ann Kerr",
      "[3] Ann Kerr",
    ]);
    // Between the two boxes of a repeated person in their row stand at most their own spouse's boxes.
    for (const id of [5, 20, 25]) {
      const [first, second] = layout.boxes.filter((box) => box.personId === id).sort((a, b) => a.x - b.x);
      expect(first!.gen).toBe(second!.gen);
      const spouses = new Set(inLaws.spouses(id).map((spouse) => spouse.personId));
      const between = layout.boxes.filter((box) => box.gen === first!.gen && box.x > first!.x && box.x < second!.x && !spouses.has(box.personId!));
      expect(between.map((box) => box.lines[0]!.text), first!.lines[0]!.text).toEqual([]);
      // A dotted line leads from one box to the other, leaving and entering each at its edge.
      const onEdge = ([x, y]: [number, number], box: ChartBox) => x > box.x && x < box.x + box.w && Math.abs(y - (box.y + box.h)) < 0.01;
      const link = layout.lines.filter((line) => line.dotted && onEdge(line.points[0]!, first!) && onEdge(line.points.at(-1)!, second!));
      expect(link, first!.lines[0]!.text).toHaveLength(1);
    }
    expect(layout.lines.filter((line) => line.dotted)).toHaveLength(3);
    // Each family still stands whole: no box overlaps another.
    for (const a of layout.boxes) for (const b of layout.boxes) if (a !== b && a.gen === b.gen) expect(a.x + a.w <= b.x || b.x + b.w <= a.x).toBe(true);
  });
});

