import { describe, expect, it } from "vitest";
import {
  columnMaximum,
  deckColumns,
  initialWidths,
  sizesToStore,
  splitFirst,
  splitFractionOf,
  splitLimits,
  splitterKey,
  splitterTarget,
  storedColumnWidths,
  storedFraction,
  storeSizes,
  type PanelColumn,
} from "../../../src/kit/panelSizes";

// Stores a raw record for the "people" layout.
function store(value: string): void {
  localStorage.clear();
  localStorage.setItem("quorvel.layout.v1.people", value);
}
const widthsFrom = (value: string) => {
  store(value);
  return storedColumnWidths("people");
};
const fractionFrom = (value: string) => {
  store(value);
  return storedFraction("people", 0.4);
};
const columns: PanelColumn[] = [
  { label: "Index", min: 200, size: 320, max: 500 },
  { label: "Tree", min: 300 },
  { label: "Details", min: 180, size: 260 },
];

describe("panel sizes", () => {
  it("reads only finite non-negative numbers of an object, clamping widths to their limits", () => {
    expect(widthsFrom('{"0": 900, "2": -5, "1": "x"}')).toEqual({ 0: 900 });
    expect(widthsFrom("[1,2]")).toEqual({});
    expect(widthsFrom("{oops")).toEqual({});
    expect(initialWidths(columns, { 0: 900 })).toEqual([500, 0, 260]);
    expect(sizesToStore(columns, [500, 0, 250])).toEqual({ 0: 500, 2: 250 });
  });

  it("falls back to the default fraction unless strictly between 0 and 1", () => {
    expect(fractionFrom('{"fraction": 1}')).toBe(0.4);
    expect(fractionFrom('{"fraction": 0.25}')).toBe(0.25);
    expect(splitFirst(1 / 3)).toBe("calc((100% - 9px) * 0.3333)");
  });

  it("moves the sized neighbour of a splitter", () => {
    expect(splitterTarget(columns, 1)).toEqual({ column: 0, inverted: false });
    expect(splitterTarget(columns, 2)).toEqual({ column: 2, inverted: true });
    expect(splitterTarget([{ label: "a", min: 1 }, { label: "b", min: 1 }], 1)).toBeNull();
  });

  it("limits a column by the room the others leave", () => {
    expect(columnMaximum(columns, [320, 0, 260], 2, 1000)).toBe(1000 - 18 - 320 - 300);
    expect(columnMaximum(columns, [320, 0, 260], 0, 2000)).toBe(500);
    expect(columnMaximum(columns, [320, 0, 260], 2, 0)).toBe(Infinity);
    expect(deckColumns(columns, [320, 0, 260])).toBe("minmax(200px, 320px) 9px minmax(300px, 1fr) 9px minmax(180px, 260px)");
  });

  it.each([
    ["ArrowRight", true, false, { size: 384 }],
    ["ArrowRight", false, true, { size: 304 }],
    ["ArrowUp", false, false, { size: 304 }],
    ["ArrowDown", false, false, { size: 336 }],
    ["Home", false, false, { size: 200 }],
    ["End", false, false, { size: 400 }],
    ["Enter", false, false, "reset"],
    ["a", false, false, null],
  ])("%s (shift %s, inverted %s) gives %j", (key, shift, inverted, result) => {
    expect(splitterKey(key, shift, 320, 200, 400, inverted)).toEqual(result);
  });

  it("clamps keyboard steps to the limits", () => {
    expect(splitterKey("ArrowRight", true, 380, 200, 400)).toEqual({ size: 400 });
    expect(splitterKey("ArrowLeft", true, 220, 200, 400)).toEqual({ size: 200 });
  });

  it("keeps a split's fraction and first pane within limits", () => {
    expect(splitLimits(509, 100, 150)).toEqual({ available: 500, max: 350 });
    expect(splitFractionOf(490, 500)).toBe(0.95);
    expect(splitFractionOf(200, 500)).toBe(0.4);
  });

  it("stores sizes and reads the earlier product's record when there is none", () => {
    localStorage.clear();
    localStorage.setItem("vantrelo.layout.v1.people", '{"fraction": 0.3}');
    expect(storedFraction("people", 0.5)).toBe(0.3);
    storeSizes("people", { fraction: 0.6 });
    expect(storedFraction("people", 0.5)).toBe(0.6);
    localStorage.clear();
  });
});
