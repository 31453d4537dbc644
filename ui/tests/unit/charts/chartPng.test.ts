import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { chartPngBytes } from "../../../src/charts/drawing/chartPng";
import type { ChartLayout, ChartResult } from "../../../src/charts/engine/chartLayout";
import { defaultChartOptions } from "../../../src/charts/engine/chartOptions";
import { paginateChart } from "../../../src/charts/engine/paginateChart";
import { PNG_MAX_PIXELS, PNG_MAX_SIDE } from "../../../src/exporting/pngScale";

// The web view as it behaves with a canvas: an SVG picture loads, and a
// canvas past its side or pixel limits gives no PNG at all.
let canvases: { width: number; height: number }[] = [];

beforeEach(() => {
  canvases = [];
  vi.stubGlobal(
    "Image",
    class {
      onload: (() => void) | null = null;
      onerror: (() => void) | null = null;
      set src(_url: string) {
        queueMicrotask(() => this.onload?.());
      }
    },
  );
  URL.createObjectURL = () => "blob:chart";
  URL.revokeObjectURL = () => {};
  vi.spyOn(document, "createElement").mockImplementation(((tag: string) => {
    if (tag !== "canvas") throw new Error(`unexpected element ${tag}`);
    const canvas = {
      width: 0,
      height: 0,
      getContext: () => ({ fillRect() {}, drawImage() {}, fillStyle: "" }),
      toBlob(done: (blob: Blob | null) => void) {
        const fits = canvas.width <= PNG_MAX_SIDE && canvas.height <= PNG_MAX_SIDE && canvas.width * canvas.height <= PNG_MAX_PIXELS;
        done(fits ? ({ arrayBuffer: async () => new Uint8Array([0x89, 0x50, 0x4e, 0x47]).buffer } as Blob) : null);
      },
    };
    canvases.push(canvas);
    return canvas;
  }) as typeof document.createElement);
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

function posterOf(pagesAcross: number, pagesDown: number): ChartResult {
  // At a chosen scale, which is kept as it is.
  const options = { ...defaultChartOptions("hourglass"), scale: 50 };
  const probe = paginateChart({ boxes: [], lines: [], texts: [], width: 1, height: 1, duplicates: [] }, options, "Poster", "poster");
  const layout: ChartLayout = { boxes: [], lines: [], texts: [], width: (probe.pw * pagesAcross - 40) * 2, height: (probe.ph * pagesDown - 80) * 2, duplicates: [] };
  const pages = paginateChart(layout, options, "Poster", "poster");
  return { kind: "hourglass", layout, pages, title: "Poster", options };
}

describe("chart PNG", () => {
  it.each([
    [2, 2],
    [11, 11],
    [30, 2],
  ])("a poster of %d × %d pages is drawn within the picture limits", async (across, down) => {
    const chart = posterOf(across, down);
    expect([chart.pages.cols, chart.pages.rows]).toEqual([across, down]);
    const bytes = await chartPngBytes(chart, { portraits: new Map(), crop: false });
    expect([...bytes.slice(0, 4)]).toEqual([0x89, 0x50, 0x4e, 0x47]);
    const [canvas] = canvases;
    expect(Math.max(canvas!.width, canvas!.height)).toBeLessThanOrEqual(PNG_MAX_SIDE);
    expect(canvas!.width * canvas!.height).toBeLessThanOrEqual(PNG_MAX_PIXELS);
    // The picture keeps the poster's proportions.
    expect(canvas!.width / canvas!.height).toBeCloseTo(chart.pages.posterW / chart.pages.posterH, 2);
  });

  it("draws a small poster at 150 dots per inch", async () => {
    const chart = posterOf(2, 2);
    await chartPngBytes(chart, { portraits: new Map(), crop: false });
    expect(canvases[0]).toMatchObject({ width: Math.floor((chart.pages.posterW * 150) / 72), height: Math.floor((chart.pages.posterH * 150) / 72) });
  });
});
