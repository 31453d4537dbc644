import { describe, expect, it } from "vitest";
import { boxNameLines, classicMarkStrips, markTagAbove, modernMarkDots, modernSlotLabel } from "../../../src/charts/treeBoxText";
import type { LayoutNode } from "../../../src/charts/layoutTypes";

const node = (kind: LayoutNode["kind"], w: number, h: number, label: string, sub = ""): LayoutNode => ({
  key: "k", kind, id: 1, label, sub, sex: "Male", x: 0, y: 0, w, h,
});
const long = "Wilhelmina Augusta Frederika von Hohenzollern";

describe("tree box texts", () => {
  it.each([
    ["classic box", node("box", 178, 46, long), "classic", ["Wilhelmina Augusta …"]],
    ["modern box", node("box", 204, 56, long), "modern", [long.slice(0, 16) + "…"]],
    ["classic card", node("card", 116, 108, long), "classic", ["Wilhelmina", "Augusta Frederik…"]],
    ["modern card", node("card", 148, 128, "Anna Berg"), "modern", ["Anna Berg"]],
    ["classic row", node("minor", 164, 24, "Anna Maria Berg", "1870 – 1932"), "classic", ["Anna Maria Berg  1870 – 1…"]],
    ["modern row with a life span", node("minor", 190, 28, long, "1870 – 1932"), "modern", [long.slice(0, 12) + "…"]],
  ])("%s", (_title, box, ui, lines) => {
    expect(boxNameLines(box, ui as "modern")).toEqual(lines);
  });

  it("writes modern slot labels in sentence case", () => {
    expect(modernSlotLabel("Add Father")).toBe("Add father");
  });

  it("places marks", () => {
    expect(modernMarkDots(node("box", 200, 56, "x"), 2)).toEqual([{ cx: 188, cy: 12, r: 4.5 }, { cx: 177, cy: 12, r: 4.5 }]);
    expect(modernMarkDots(node("minor", 200, 28, "x"), 1)[0]!.cy).toBe(14);
    expect(classicMarkStrips(node("box", 176, 46, "x"), 2)).toEqual([{ x: 36, y: 41, w: 70, h: 5 }, { x: 106, y: 41, w: 70, h: 5 }]);
    expect(classicMarkStrips(node("card", 116, 108, "x"), 0)).toEqual([]);
    expect([markTagAbove(true, 0, 40, 400), markTagAbove(false, 300, 40, 400), markTagAbove(false, 10, 40, 400)]).toEqual([true, true, false]);
  });
});
