import { describe, expect, it } from "vitest";
import { pedigreeLayout } from "../../../src/charts/pedigreeLayout";
import { descendantsLayout } from "../../../src/charts/descendantsLayout";
import { LAYOUT_SIZES } from "../../../src/charts/layoutSizes";
import { measureText } from "../../../src/charts/engine/textMeasure";
import { printedTree, printedTreeSheets, printedTreeSize, printedTreeSvg, printOrientation, treePersons, wholeName, PRINT_BOX_FILL, PRINT_BOX_OUTLINE, READABLE_SCALE } from "../../../src/charts/treePrint";
import type { DescendantNode } from "../../../src/persons/personTypes";
import { ancestor, person } from "../people/fixtures";

// A living granddaughter, her father (dead), and his long-named father;
// her mother and both grandmothers are not recorded.
const ada = person("Ada Mary Hale", "Female", "3 MAY 1990");
const tom = person("Thomas Hale", "Male", "1950", "2011");
const george = person("George Frederick Augustus Ernest of Saxe-Coburg and Gotha", "Male", "1905", "1972");
const tree = ancestor(ada, [ancestor(tom, [ancestor(george)])]);
const layout = pedigreeLayout(tree, 3, null, [], LAYOUT_SIZES.comfortable.pedigree);
const persons = treePersons(tree);
const inputs = { portraits: new Map([[tom.id, "data:image/png;base64,AAAA"]]), crop: false };

describe("the printed tree chart", () => {
  it("leaves out the empty slots and the lines that lead to them", () => {
    expect(layout.nodes.some((node) => node.id === null)).toBe(true);
    const printed = printedTree(layout, persons, false, 2026);
    expect(printed.nodes.map((node) => node.id)).toEqual([ada.id, tom.id, george.id]);
    // One line from Ada to her father and one from him to his father; none to a slot.
    expect(printed.edges).toHaveLength(2);
    const svg = printedTreeSvg(printed, inputs);
    expect(svg).not.toMatch(/Add (F|f)ather|Add (M|m)other/);
  });

  it("draws white boxes with grey outlines and black text, every name whole", () => {
    const svg = printedTreeSvg(printedTree(layout, persons, false, 2026), inputs);
    expect(svg.match(/<rect width="204"[^>]*>/g)).toHaveLength(3);
    for (const box of svg.match(/<rect width="204"[^>]*>/g)!) expect(box).toContain(`fill="${PRINT_BOX_FILL}" stroke="${PRINT_BOX_OUTLINE}"`);
    expect(svg).not.toContain("…");
    const words = [...svg.matchAll(/<text[^>]*>([^<]*)<\/text>/g)].map((match) => match[1]).join(" ");
    expect(words).toContain("George Frederick Augustus Ernest");
    expect(words).toContain("of Saxe-Coburg and Gotha");
    expect(svg).toContain("Ada Mary Hale");
  });

  it("in an export shows a person presumed living as Living, without dates or portrait", () => {
    const exported = printedTree(layout, persons, true, 2026);
    expect([...exported.living]).toEqual([ada.id]);
    const svg = printedTreeSvg(exported, { portraits: new Map([[ada.id, "data:image/png;base64,BBBB"]]), crop: false });
    expect(svg).toContain(">Living<");
    expect(svg).not.toContain("Ada");
    expect(svg).not.toContain("1990");
    expect(svg).not.toContain("BBBB");
    expect(svg).toContain("Thomas Hale");
  });

  it("sizes the document to the persons without the slots' room", () => {
    const printed = printedTree(layout, persons, false, 2026);
    const size = printedTreeSize(printed);
    expect(size.width).toBeLessThan(layout.width + 24);
    expect(printedTreeSvg(printed, inputs)).toMatch(new RegExp(`^<svg [^>]*width="${size.width}" height="${size.height}"`));
  });

  it("keeps the descendants' lines between persons and drops those to the parent slots", () => {
    const descendants = descendantsLayout({ person: tom, children: [{ person: ada, children: [] }] }, [], LAYOUT_SIZES.comfortable.descendants);
    const printed = printedTree(descendants, treePersons({ person: tom, children: [{ person: ada, children: [] }] }), false, 2026);
    expect(printed.nodes).toHaveLength(2);
    expect(printed.edges).toHaveLength(1);
  });
});

describe("the printed tree on its sheets", () => {
  // Four generations of descendants, six children to a family, as tall as a royal house.
  const family = (depth: number, name: string): DescendantNode => ({
    person: person(name, "Unknown", "1800", "1870"),
    children: depth === 0 ? [] : Array.from({ length: 6 }, (_, index) => family(depth - 1, `${name} ${index + 1}`)),
  });
  const house = family(3, "Child");
  const tall = printedTree(descendantsLayout(house, [], LAYOUT_SIZES.comfortable.descendants), treePersons(house), false, 2026);
  const SHEETS = { portrait: { width: 716, height: 956 }, landscape: { width: 956, height: 716 } };

  /** The boxes an SVG draws, where its view puts them: [left, top, right, bottom] in its own units. */
  function drawnBoxes(svg: string) {
    const [, shiftX, shiftY] = /<g transform="translate\(([-\d.]+),([-\d.]+)\)"><path/.exec(svg)!.map(Number);
    return [...svg.matchAll(/<g transform="translate\(([-\d.]+),([-\d.]+)\)"><rect width="([\d.]+)" height="([\d.]+)"/g)].map(([, x, y, w, h]) => {
      const [left, top] = [Number(x) + shiftX!, Number(y) + shiftY!];
      return [left, top, left + Number(w), top + Number(h)];
    });
  }

  it("prints a tree that fits one sheet readably as one picture", () => {
    const small = printedTree(layout, persons, false, 2026);
    expect(printedTreeSheets(small, inputs, SHEETS.portrait, 1)).toEqual([printedTreeSvg(small, inputs)]);
  });

  it("prints a tree too large to read on one sheet across sheets at a readable scale, every box whole on one of them", () => {
    const orientation = printOrientation(tall, SHEETS, 1);
    const sheet = SHEETS[orientation];
    const pieces = printedTreeSheets(tall, inputs, sheet, 1);
    expect(pieces.length).toBeGreaterThan(1);
    const held = new Set<string>();
    for (const piece of pieces) {
      const [left, top, width, height] = /viewBox="([^"]+)"/.exec(piece)![1]!.split(" ").map(Number);
      expect(piece).toMatch(new RegExp(`^<svg [^>]*width="${sheet.width}" height="${sheet.height}"`));
      expect(sheet.width / width!).toBeGreaterThanOrEqual(READABLE_SCALE);
      expect(width! / height!).toBeCloseTo(sheet.width / sheet.height);
      const boxes = drawnBoxes(piece);
      expect(boxes.length).toBeGreaterThan(0);
      // Each piece draws only the boxes it shows whole.
      for (const [boxLeft, boxTop, right, bottom] of boxes) {
        expect(boxLeft! >= left! && right! <= left! + width! && boxTop! >= top! && bottom! <= top! + height!).toBe(true);
        held.add(`${boxLeft},${boxTop}`);
      }
    }
    expect(held.size).toBe(tall.nodes.length);
  });
});

describe("wholeName", () => {
  it.each([
    ["Ada Hale", 150, 40, 2, 12, 1],
    ["George Frederick Augustus Ernest of Saxe-Coburg and Gotha", 150, 40, 2, undefined, 2],
    ["Maximilian", 30, 40, 1, 6, 1],
  ])("sets %s at the largest size whose lines fit", (name, room, height, maxLines, size, lineCount) => {
    const fitted = wholeName(name, room, height, maxLines);
    if (size !== undefined) expect(fitted.size).toBe(size);
    expect(fitted.lines).toHaveLength(lineCount);
    expect(fitted.lines.join(" ")).toBe(name);
    if (fitted.size > 6) for (const line of fitted.lines) expect(measureText(line, { size: fitted.size, bold: false, serif: false })).toBeLessThanOrEqual(room);
  });
});
