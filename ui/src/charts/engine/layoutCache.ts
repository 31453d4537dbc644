// Laying out is the slow step of a chart, so the layouts of a graph are
// kept with it, keyed by everything that changes where boxes go. Options
// that only change colours, paper or scale reuse the cached layout.

import type { ChartKindId } from "./chartKinds";
import type { ChartOptions } from "./chartOptions";
import type { ChartGraph } from "./chartGraph";
import type { ChartLayout } from "./chartLayout";

const CACHE_SIZE = 8;

const DRAWING_ONLY = new Set([
  "title",
  "colorBySex",
  "boxBorder",
  "lineWidth",
  "lineColor",
  "chartBorder",
  "frameStyle",
  "frameColor",
  "background",
  "paper",
  "orientation",
  "margin",
  "scale",
  "centerTree",
  "pageNumbers",
  "useSilhouettes",
  "includePreparer",
  "boxStyles",
]);

function sortedJson(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map(sortedJson).join(",")}]`;
  if (typeof value === "object" && value !== null) {
    const entries = Object.entries(value)
      .filter(([, member]) => member !== undefined)
      .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
    return `{${entries.map(([key, member]) => `${JSON.stringify(key)}:${sortedJson(member)}`).join(",")}}`;
  }
  return JSON.stringify(value) ?? "null";
}

// Only a font's size and weight move boxes.
function layoutFonts(fonts: ChartOptions["fonts"]): Record<string, [unknown, unknown]> {
  const reduced: Record<string, [unknown, unknown]> = {};
  for (const [element, font] of Object.entries(fonts)) {
    const size = typeof font?.size === "number" ? font.size : null;
    const bold = typeof font?.bold === "boolean" ? font.bold : null;
    if (size !== null || bold !== null) reduced[element] = [size, bold];
  }
  return reduced;
}

export function layoutCacheKey(kind: ChartKindId, rootId: number | null, options: ChartOptions, preparer: readonly string[]): string {
  const relevant = Object.fromEntries(Object.entries(options).filter(([key]) => !DRAWING_ONLY.has(key)));
  relevant.fonts = layoutFonts(options.fonts);
  const withPreparer = kind === "relationship" && options.includePreparer;
  return sortedJson({ kind, rootId, options: relevant, ...(withPreparer ? { preparer } : {}) });
}

const caches = new WeakMap<ChartGraph, Map<string, ChartLayout>>();

/** The cached layout of a key, or the computed one (then cached); the least recently used goes first. */
export function cachedLayout(graph: ChartGraph, key: string, compute: () => ChartLayout): ChartLayout {
  let cache = caches.get(graph);
  if (!cache) caches.set(graph, (cache = new Map()));
  const hit = cache.get(key);
  if (hit) {
    cache.delete(key);
    cache.set(key, hit);
    return hit;
  }
  const layout = compute();
  cache.set(key, layout);
  if (cache.size > CACHE_SIZE) cache.delete(cache.keys().next().value!);
  return layout;
}
