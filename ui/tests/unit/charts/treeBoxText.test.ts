import { describe, expect, it } from "vitest";
import {
  boxTexts,
  classicMarkStrips,
  markTagAbove,
  modernMarkDots,
  modernSlotLabel,
  slotDrawing,
  type BoxFont,
  type BoxText,
} from "../../../src/charts/treeBoxText";
import { LAYOUT_SIZES } from "../../../src/charts/layoutSizes";
import { truncateText, twoLineName } from "../../../src/persons/personDisplay";
import type { LayoutNode } from "../../../src/charts/layoutTypes";

// A measurer as simple as a typewriter: every character of a name 7 units
// wide, of a child row's name 6.5, of a life span 6; "W" twice as wide.
const PITCH: Record<BoxFont, number> = { name: 7, minorName: 6.5, sub: 6 };
const width = (text: string, font: BoxFont) => Array.from(text).reduce((sum, character) => sum + (character === "W" ? 2 : 1) * PITCH[font], 0);
const nameWidth = (text: string) => width(text, "name");

const node = (kind: LayoutNode["kind"], w: number, h: number, label: string, sub = ""): LayoutNode => ({
  key: "k", kind, id: 1, label, sub, sex: "Male", x: 0, y: 0, w, h,
});
const long = "Wilhelmina Augusta Frederika von Hohenzollern";
const texts = (result: { names: BoxText[]; sub: BoxText | null }) => [...result.names.map((line) => line.text), result.sub?.text];

describe("fitting a line", () => {
  it.each([
    ["fits exactly", "Anna Berg", 63, "Anna Berg"],
    ["one unit short", "Anna Berg", 62, "Anna Be…"],
    ["wide letters take more room", "WWWW", 42, "WW…"],
    ["no room at all", "Anna", 3, "…"],
  ])("%s", (_case, text, room, shown) => {
    expect(truncateText(text, room, nameWidth)).toBe(shown);
    expect(nameWidth(truncateText(text, room, nameWidth))).toBeLessThanOrEqual(Math.max(room, nameWidth("…")));
  });

  it("never splits a character made of two code units", () => {
    expect(truncateText("𝔄𝔅𝔆𝔇𝔈", 21, nameWidth)).toBe("𝔄𝔅…");
  });
});

describe("the shortening order of a card's name", () => {
  it.each([
    ["whole on one line when it fits", "Victoria Hanover", 112, ["Victoria Hanover"]],
    ["words from the front on the first line, the rest on the second", "Mary Adelaide Wilhelmina", 112, ["Mary Adelaide", "Wilhelmina"]],
    ["the second line cut only when the rest is too wide", long, 112, ["Wilhelmina", "Augusta Frederi…"]],
    ["a first word too wide for the line is cut", "Maximilianfriedrich Berg", 70, ["Maximilia…", "Berg"]],
  ])("%s", (_case, text, room, lines) => {
    expect(twoLineName(text, room, nameWidth)).toEqual(lines);
  });
});

describe("tree box texts", () => {
  it.each([
    // Names longer than the old character counts allowed, shown whole because they fit.
    ["a modern box", node("box", 212, 56, "Amelia Sophia Hanover", "1783 – 1810"), "modern", ["Amelia Sophia Hanover", "1783 – 1810"]],
    ["a classic box", node("box", 178, 46, "Charlotte Augusta"), "classic", ["Charlotte Augusta", undefined]],
    ["a modern card", node("card", 148, 128, "Adolphus Frederick"), "modern", ["Adolphus Frederick", undefined]],
    ["a classic child row", node("minor", 164, 24, "Ann Berg", "1870 – 1932"), "classic", ["Ann Berg  1870 – 1932", undefined]],
    ["a modern child row", node("minor", 190, 28, "Frederick Knox", "1763 – 1827"), "modern", ["Frederick Knox", "1763 – 1827"]],
    // Too long: cut to what fits.
    ["a long classic descendant box", node("box", 168, 48, long, "1801 – 1880"), "classic", ["Wilhelmina Augu…", "1801 – 1880"]],
    ["a long modern row keeps its life span whole", node("minor", 190, 28, long, "1870 – 1932"), "modern", ["Wilhelmina A…", "1870 – 1932"]],
    ["a long classic child row is cut from its end", node("minor", 164, 24, "Anna Maria Berg", "1870 – 1932"), "classic", ["Anna Maria Berg  1870…", undefined]],
  ])("%s", (_case, box, ui, lines) => {
    expect(texts(boxTexts(box, ui as "modern", 0, width))).toEqual(lines);
  });

  it("keeps every text of every box inside its box and clear of the marks, at every size", () => {
    const kinds = [
      ["pedigree", "box"],
      ["descendants", "box"],
      ["family", "card"],
    ] as const;
    for (const [preset, sizes] of Object.entries(LAYOUT_SIZES)) {
      const ui = preset === "classic" ? "classic" : "modern";
      const boxes = [
        ...kinds.map(([layout, kind]) => node(kind, sizes[layout].w, sizes[layout].h, long, "abt. 1850 – bet. 1900–1905")),
        node("minor", sizes.pedigree.w - 14, sizes.pedigree.minorH, long, "1870 – 1932"),
      ];
      for (const box of boxes)
        for (const marks of [0, 1, 3]) {
          const result = boxTexts(box, ui, marks, width);
          const dots = ui === "modern" ? modernMarkDots(box, marks) : [];
          for (const [line, font] of [...result.names.map((name) => [name, box.kind === "minor" ? "minorName" : "name"] as const), ...(result.sub ? [[result.sub, "sub"] as const] : [])]) {
            const drawn = width(line.text, font);
            const left = line.anchor === "start" ? line.x : line.anchor === "middle" ? line.x - drawn / 2 : line.x - drawn;
            const where = `${preset} ${box.kind} with ${marks} marks: "${line.text}"`;
            expect(left, where).toBeGreaterThanOrEqual(0);
            expect(left + drawn, where).toBeLessThanOrEqual(box.w);
            expect(line.y, where).toBeLessThanOrEqual(box.h);
            // A text on the dots' level ends before the first dot.
            for (const dot of dots) if (Math.abs(line.y - 4 - dot.cy) < 10) expect(left + drawn, where).toBeLessThan(dot.cx - dot.r);
          }
        }
    }
  });

  it("puts a modern card's life span under its name, at most 10 above the bottom", () => {
    const card = node("card", 148, 128, "Anna Berg", "1870 – 1932");
    const one = boxTexts(card, "modern", 0, width);
    expect(one.sub!.y).toBe(one.names[0]!.y + 16);
    const two = boxTexts({ ...card, label: long }, "modern", 0, width);
    expect(two.names).toHaveLength(2);
    expect(two.sub!.y).toBe(Math.min(two.names[1]!.y + 16, 118));
  });

  it("draws empty slots: a lighter box in modern, a silhouette in classic", () => {
    const slot = (kind: LayoutNode["kind"], w: number, h: number): LayoutNode => ({ ...node(kind, w, h, "Add Father"), id: null, slot: "father", forId: 1 });
    expect(slotDrawing(slot("card", 148, 128), "modern", width)).toMatchObject({ frame: { y: 88, h: 40 }, label: { text: "Add father", anchor: "middle" }, photo: null });
    expect(slotDrawing(slot("box", 204, 56), "modern", width).frame).toEqual({ x: 0, y: 11, w: 204, h: 34 });
    expect(slotDrawing(slot("box", 168, 48), "classic", width)).toMatchObject({ frame: { h: 48 }, label: { x: 42, text: "Add Father" }, photo: { x: 6, size: 30 } });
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
