import { afterEach, describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { remPixels, useRemPixels } from "../../../src/kit/useRemPixels";

// The row heights the lists had in pixels, now given in rem.
const LIST_ROWS: [rem: number, pixels: number][] = [
  [1.25, 20],
  [1.375, 22],
  [1.5, 24],
  [1.625, 26],
  [1.75, 28],
  [2.125, 34],
  [2.5, 40],
  [2.625, 42],
  [2.75, 44],
  [4.5, 72],
];

/** A ResizeObserver whose reports the test sends. */
class ReportedResizes {
  static reports: (() => void)[] = [];
  constructor(report: () => void) {
    ReportedResizes.reports.push(report);
  }
  observe() {}
  disconnect() {}
}

afterEach(() => {
  document.documentElement.style.fontSize = "";
  ReportedResizes.reports = [];
  vi.unstubAllGlobals();
});

describe("remPixels", () => {
  it("gives every list row its old height at the usual 16-pixel root and grows it with the root", () => {
    expect(LIST_ROWS.map(([rem]) => remPixels(rem, 16))).toEqual(LIST_ROWS.map(([, pixels]) => pixels));
    expect(LIST_ROWS.map(([rem]) => remPixels(rem, 24))).toEqual(LIST_ROWS.map(([, pixels]) => pixels * 1.5));
    // Whole pixels, so that rows stacked by number stay on the pixel grid.
    expect(remPixels(2.625, 20)).toBe(53);
  });
});

describe("useRemPixels", () => {
  it("reads the root font size and again when it changes", () => {
    vi.stubGlobal("ResizeObserver", ReportedResizes);
    document.documentElement.style.fontSize = "24px";
    const { result, unmount } = renderHook(() => useRemPixels(1.625));
    expect(result.current).toBe(39);

    document.documentElement.style.fontSize = "20px";
    act(() => ReportedResizes.reports.forEach((report) => report()));
    expect(result.current).toBe(33);
    unmount();

    // A list mounted later reads the size afresh.
    document.documentElement.style.fontSize = "32px";
    expect(renderHook(() => useRemPixels(1.625)).result.current).toBe(52);
  });

  it("keeps the usual 16 pixels where the root has no size of its own", () => {
    expect(renderHook(() => useRemPixels(2.625)).result.current).toBe(42);
  });
});
