import { describe, expect, it } from "vitest";
import { pedigreeLayout } from "../../../src/charts/pedigreeLayout";
import { familyLayout } from "../../../src/charts/familyLayout";
import { descendantsLayout } from "../../../src/charts/descendantsLayout";
import { LAYOUT_SIZES, sizePreset } from "../../../src/charts/layoutSizes";
import type { Layout } from "../../../src/charts/layoutTypes";
import type { DescendantNode } from "../../../src/persons/personTypes";
import { ancestor, person } from "../people/fixtures";

const nodeOf = (layout: Layout, key: string) => layout.nodes.find((node) => node.key === key);

// John with his father and his father's mother known; everything else missing.
const john = person("John Smith", "Male", "12 MAR 1870", "1930");
const father = person("Tom Smith", "Male", "1840");
const grandmother = person("", "Female");
const tree = ancestor(john, [ancestor(father, [ancestor(grandmother)])]);

describe("pedigreeLayout", () => {
  const sizes = LAYOUT_SIZES.classic.pedigree;
  const { w, h, gapX, gapY } = sizes;

  it("centres each generation's slots on its share of the height", () => {
    const layout = pedigreeLayout(tree, 3, null, [], sizes);
    expect(nodeOf(layout, "p0:0")).toMatchObject({ x: 0, y: 4 * (h + gapY) - h / 2, label: "John Smith", sub: "1870 – 1930" });
    expect(nodeOf(layout, "p1:0")).toMatchObject({ id: father.id, x: w + gapX, y: 2 * (h + gapY) - h / 2 });
    expect(nodeOf(layout, "s1:1")).toMatchObject({ slot: "mother", label: "Add Mother", forId: john.id, sex: "Female" });
    expect(nodeOf(layout, "p2:1")).toMatchObject({ label: "(unnamed)", y: 3 * (h + gapY) - h / 2 });
    expect(nodeOf(layout, "s2:0")).toMatchObject({ slot: "father", forId: father.id });
    // Generation 3 is the last: boxes there get no slots of their own.
    expect(layout.nodes.filter((node) => node.key.startsWith("s4"))).toEqual([]);
    expect(layout.nodes.filter((node) => node.key.startsWith("s3"))).toHaveLength(2);
  });

  it("joins a child to each parent position by an elbow through the middle of the gap", () => {
    const layout = pedigreeLayout(tree, 2, null, [], sizes);
    const y0 = 2 * (h + gapY);
    expect(layout.edges[0]).toBe(`M${w},${y0} H${w + gapX / 2} V${y0 / 2} H${w + gapX}`);
    expect(layout.edges).toHaveLength(2 + 2);
  });

  it("stacks the spouse and at most twelve children under the person", () => {
    const children = Array.from({ length: 14 }, (_, i) => person(`Child ${i}`));
    const spouse = person("Mary Jones", "Female");
    const layout = pedigreeLayout(tree, 2, spouse, children, sizes);
    const root = nodeOf(layout, "p0:0")!;
    expect(nodeOf(layout, "spouse")).toMatchObject({ x: 0, y: root.y + h + 8, kind: "box" });
    const rows = layout.nodes.filter((node) => node.kind === "minor");
    expect(rows.map((row) => row.key)).toEqual(Array.from({ length: 12 }, (_, i) => `c${i}`));
    expect(rows[0]).toMatchObject({ x: 14, w: w - 14, h: sizes.minorH, y: root.y + 2 * h + 16 });
    expect(rows[1]!.y - rows[0]!.y).toBe(sizes.minorH + 3);
    expect(layout.ox).toBe(0);
    expect(layout.height).toBe(Math.max(...layout.nodes.map((n) => n.y + n.h)) - layout.oy);
  });
});

describe("familyLayout", () => {
  const sizes = LAYOUT_SIZES.comfortable.family;
  const pitch = sizes.w + sizes.gapX;
  const centre = (layout: Layout, key: string) => {
    const node = nodeOf(layout, key)!;
    return node.x + node.w / 2;
  };

  it("places parents, grandparents and slots symmetrically", () => {
    const layout = familyLayout(tree, null, [], false, sizes);
    expect(centre(layout, "root")).toBe(0);
    expect(centre(layout, "father")).toBe(-pitch);
    expect(nodeOf(layout, "mother")).toMatchObject({ slot: "mother", label: "Add Mother", sex: "Female" });
    expect(centre(layout, "g0f")).toBe(-1.5 * pitch);
    expect(nodeOf(layout, "g0f")).toMatchObject({ slot: "father", forId: father.id });
    expect(centre(layout, "g0m")).toBe(-0.5 * pitch);
    expect(nodeOf(layout, "g0m")!.id).toBe(grandmother.id);
    // No grandparents above an empty mother slot.
    expect(nodeOf(layout, "g1f")).toBeUndefined();
    expect(nodeOf(layout, "root")!.y).toBe(2 * (sizes.h + sizes.gapY));
  });

  it("moves the person aside for a spouse slot and centres the children", () => {
    const kids = [person("A"), person("B"), person("C")];
    const layout = familyLayout(tree, null, kids, true, sizes);
    expect(centre(layout, "root")).toBe(-pitch / 2);
    expect(nodeOf(layout, "spouse")).toMatchObject({ slot: "spouse", label: "Add Spouse" });
    expect([0, 1, 2].map((i) => centre(layout, `c${i}`))).toEqual([-pitch, 0, pitch]);
    const barY = 2 * (sizes.h + sizes.gapY) + sizes.h + sizes.gapY / 2;
    expect(layout.edges).toContain(`M${-pitch},${barY} H${pitch}`);
    const marriageY = 2 * (sizes.h + sizes.gapY) + sizes.h / 2;
    expect(layout.edges).not.toContain(`M${-pitch / 2 + sizes.w / 2},${marriageY} H${pitch / 2 - sizes.w / 2}`);
  });

  it("draws a marriage line to a present spouse", () => {
    const layout = familyLayout(tree, person("Mary", "Female"), [], false, sizes);
    const y = 2 * (sizes.h + sizes.gapY) + sizes.h / 2;
    expect(layout.edges).toContain(`M${-pitch / 2 + sizes.w / 2},${y} H${pitch / 2 - sizes.w / 2}`);
  });
});

describe("descendantsLayout", () => {
  const sizes = LAYOUT_SIZES.classic.descendants;
  const { w, h, gapX, gapY } = sizes;
  const a = person("A"), b = person("B"), c = person("C"), d = person("D");
  const descendants: DescendantNode = { person: a, children: [{ person: b, children: [{ person: c, children: [] }] }, { person: d, children: [] }] };

  it("lists descendants depth first, one row each, indented by generation", () => {
    const layout = descendantsLayout(descendants, null, sizes);
    expect(layout.nodes.map((node) => [node.key, node.label, node.x])).toEqual([
      ["d0:0", "A", 0],
      ["d1:" + (h + gapY), "B", w + gapX],
      ["d2:" + 2 * (h + gapY), "C", 2 * (w + gapX)],
      ["d1:" + 3 * (h + gapY), "D", w + gapX],
    ]);
    expect(layout.edges[2]).toBe(`M${w},${h / 2} H${w + gapX / 2} V${3 * (h + gapY) + h / 2} H${w + gapX}`);
  });

  it("puts the parents in a column before, fathers first, with slots for the missing roles", () => {
    const mum = { person: person("Mum", "Female"), relationship_id: 1, side: "mother" };
    const other = { person: person("Other"), relationship_id: 2, side: "parent" };
    const layout = descendantsLayout(descendants, [other, mum], sizes);
    const column = layout.nodes.filter((node) => node.x === 0);
    expect(column.map((node) => [node.key, node.y])).toEqual([
      [`par${mum.person.id}`, 0],
      [`par${other.person.id}`, h + gapY],
      ["slotfather", 2 * (h + gapY)],
    ]);
    expect(nodeOf(layout, "slotfather")).toMatchObject({ label: "Add Father", forId: a.id });
    expect(nodeOf(layout, "d0:0")!.x).toBe(w + gapX);
  });

  it("walks a very deep line without recursion", () => {
    let node: DescendantNode = { person: person("Last"), children: [] };
    for (let i = 0; i < 20000; i += 1) node = { person: person(`G${i}`), children: [node] };
    expect(descendantsLayout(node, null, sizes).nodes).toHaveLength(20001);
  });
});

describe("size presets", () => {
  it("pick the preset of the interface and density", () => {
    expect(sizePreset("classic", "compact")).toBe("classic");
    expect(sizePreset("modern", "compact")).toBe("compact");
    expect(sizePreset("modern", "comfortable")).toBe("comfortable");
  });
});
