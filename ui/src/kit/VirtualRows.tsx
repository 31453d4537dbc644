// A scrolling list of fixed-height rows that draws only the rows in its
// window and a few around them, so a list of a whole tree costs the same
// as a short one. Its users give the row height in pixels from
// `useRemPixels`, so that rows grow with the text size.
import { useEffect, useRef, useState, type ReactNode } from "react";

export interface VirtualRowsProps {
  count: number;
  rowHeight: number;
  height: number;
  /** Rows drawn above and below the window. */
  before?: number;
  after?: number;
  /** The row kept in view (the selection). */
  visibleIndex?: number | null;
  label: string;
  className?: string;
  row: (index: number) => ReactNode;
  onKeyDown?: (event: React.KeyboardEvent<HTMLDivElement>) => void;
}

export function VirtualRows({ count, rowHeight, height, before = 5, after = 10, visibleIndex, label, className, row, onKeyDown }: VirtualRowsProps) {
  const holder = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);

  useEffect(() => {
    const element = holder.current;
    if (!element || visibleIndex === null || visibleIndex === undefined || visibleIndex < 0) return;
    const top = visibleIndex * rowHeight;
    if (top < element.scrollTop) element.scrollTop = top;
    else if (top + rowHeight > element.scrollTop + height) element.scrollTop = top + rowHeight - height;
  }, [visibleIndex, rowHeight, height]);

  const first = Math.max(0, Math.floor(scrollTop / rowHeight) - before);
  const end = Math.min(count, Math.ceil((scrollTop + height) / rowHeight) + after);
  const rows: ReactNode[] = [];
  for (let index = first; index < end; index += 1) rows.push(row(index));

  return (
    <div
      ref={holder}
      className={className ? `virtual-rows ${className}` : "virtual-rows"}
      role="listbox"
      aria-label={label}
      tabIndex={0}
      style={{ height, overflowY: "auto", position: "relative" }}
      onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
      onKeyDown={onKeyDown}
    >
      <div style={{ height: count * rowHeight, position: "relative" }}>
        {/* The rows' style sheets take their height from here, so that it is the one the rows are placed by. */}
        <div style={{ position: "absolute", top: first * rowHeight, left: 0, right: 0, ["--virtual-row-height" as string]: `${rowHeight}px` }}>{rows}</div>
      </div>
    </div>
  );
}
