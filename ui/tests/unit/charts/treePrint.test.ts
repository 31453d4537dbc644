import { describe, expect, it } from "vitest";
import { pedigreeLayout } from "../../../src/charts/pedigreeLayout";
import { descendantsLayout } from "../../../src/charts/descendantsLayout";
import { LAYOUT_SIZES } from "../../../src/charts/layoutSizes";
import { measureText } from "../../../src/charts/engine/textMeasure";
import { printedTree, printedTreeSize, printedTreeSvg, treePersons, wholeName, PRINT_BOX_FILL, PRINT_BOX_OUTLINE } from "../../../src/charts/treePrint";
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
