// Which lines, boxes and texts of a poster may touch each printed page, so
// a page draws only its own share. Worked out once per page setup and again
// when the layout or the base font size changes.

import type { ChartLayout, PageSetup } from "../engine/chartLayout";
import { pageColumnsMeeting, pageRowsMeeting } from "../engine/paginateChart";

export interface PageBucket {
  lines: number[];
  boxes: number[];
  texts: number[];
}

interface Extent {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

const REACH = 20;

function bucketsOf(layout: ChartLayout, setup: PageSetup, baseSize: number): PageBucket[] {
  const buckets: PageBucket[] = Array.from({ length: setup.cols * setup.rows }, () => ({ lines: [], boxes: [], texts: [] }));
  const { x0, y0, scale } = setup;
  const place = (extent: Extent, kind: keyof PageBucket, index: number) => {
    const [left, right] = [x0 + extent.left * scale - REACH, x0 + extent.right * scale + REACH];
    const [top, bottom] = [y0 + extent.top * scale - REACH, y0 + extent.bottom * scale + REACH];
    const [firstCol, lastCol] = pageColumnsMeeting(setup, left, right);
    const [firstRow, lastRow] = pageRowsMeeting(setup, top, bottom);
    for (let row = firstRow; row <= lastRow; row++) for (let col = firstCol; col <= lastCol; col++) buckets[row * setup.cols + col]![kind].push(index);
  };
  layout.lines.forEach((line, index) => {
    const xs = line.points.map(([x]) => x);
    const ys = line.points.map(([, y]) => y);
    place({ left: Math.min(...xs), right: Math.max(...xs), top: Math.min(...ys), bottom: Math.max(...ys) }, "lines", index);
  });
  layout.boxes.forEach((box, index) => {
    const labelRoom = box.label === undefined ? 0 : 1.5 * baseSize;
    place({ left: box.x, right: box.x + box.w, top: box.y - labelRoom, bottom: box.y + box.h }, "boxes", index);
  });
  layout.texts.forEach((text, index) => {
    place({ left: text.x - 400, right: text.x + 400, top: text.y - text.size, bottom: text.y + text.size }, "texts", index);
  });
  return buckets;
}

const cache = new WeakMap<PageSetup, { layout: ChartLayout; baseSize: number; buckets: PageBucket[] }>();

export function pageBuckets(layout: ChartLayout, setup: PageSetup, baseSize: number): PageBucket[] {
  const cached = cache.get(setup);
  if (cached && cached.layout === layout && cached.baseSize === baseSize) return cached.buckets;
  const buckets = bucketsOf(layout, setup, baseSize);
  cache.set(setup, { layout, baseSize, buckets });
  return buckets;
}
