// The collection's tiles in a scrolling box that draws only the rows in
// view and a margin around them, so a tree with thousands of media items
// costs no more than one with a few. Rows have fixed heights: a group
// heading, or a row of as many tiles as the box is wide enough for.
import { createContext, useEffect, useRef, useState, type ReactNode } from "react";
import { gridRows, type LibraryItem, type MediaGroup } from "./mediaCollection";
import { useRemPixels } from "../../kit/useRemPixels";

const GAP = 10;
const HEAD_REM = 2.5;
/** A tile's padding, name and detail lines below its thumbnail. */
export const TILE_EXTRA_REM = 4.5;
/** Drawn beyond the visible rows, as far as thumbnails are fetched ahead. */
const MARGIN = 300;

/** The grid's scrolling box, the root tiles watch their distance to. */
export const GridScroller = createContext<HTMLElement | null>(null);

export interface MediaGridProps {
  groups: readonly MediaGroup[];
  headings: boolean;
  headingText: (group: { name: string; count: number }) => string;
  size: number;
  tile: (item: LibraryItem) => ReactNode;
}

export function MediaGrid({ groups, headings, headingText, size, tile }: MediaGridProps) {
  const holder = useRef<HTMLDivElement>(null);
  const [box, setBox] = useState<HTMLDivElement | null>(null);
  const [view, setView] = useState({ top: 0, width: 0, height: 0 });
  const headHeight = useRemPixels(HEAD_REM);
  const tileExtra = useRemPixels(TILE_EXTRA_REM);

  useEffect(() => {
    const element = holder.current;
    if (!element) return;
    setBox(element);
    const measure = () => setView((current) => ({ ...current, width: element.clientWidth, height: element.clientHeight }));
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  // Before the box is measured (or where nothing is laid out) a common window size stands in.
  const width = view.width || 1000;
  const height = view.height || 800;
  const columns = Math.max(1, Math.floor((width + GAP) / (size + 16 + GAP)));
  const rows = gridRows(groups, columns, headings);
  const tileRow = size + tileExtra + GAP;
  let offset = 0;
  const drawn: ReactNode[] = [];
  for (const row of rows) {
    const rowHeight = row.kind === "head" ? headHeight : tileRow;
    if (offset + rowHeight >= view.top - MARGIN && offset <= view.top + height + MARGIN)
      drawn.push(
        row.kind === "head" ? (
          <h3 key={`head:${row.name}`} className="media-group__head" style={{ top: offset, height: headHeight }}>
            {headingText(row)}
          </h3>
        ) : (
          <div key={`row:${row.group}:${row.items[0]!.id}`} className="media-grid__row" style={{ top: offset, height: tileRow - GAP, gap: GAP }}>
            {row.items.map(tile)}
          </div>
        ),
      );
    offset += rowHeight;
  }

  return (
    <div ref={holder} className="media-grid" onScroll={(event) => setView((current) => ({ ...current, top: event.currentTarget.scrollTop }))}>
      <GridScroller.Provider value={box}>
        <div className="media-grid__space" style={{ height: offset }}>
          {drawn}
        </div>
      </GridScroller.Provider>
    </div>
  );
}
