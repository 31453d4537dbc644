// The table of a tool's preview: a header row and the rows of what would
// change. A preview can list every person of the tree, so only the rows in
// sight are drawn.
import type { ReactNode } from "react";
import { VirtualRows } from "../kit/VirtualRows";
import { useRemPixels } from "../kit/useRemPixels";

const ROW_REM = 1.625;
const MOST_ROWS_SHOWN = 12;

export interface PreviewRowsProps<T> {
  label: string;
  /** The header cells, one per column. */
  header: ReactNode[];
  items: readonly T[];
  /** The cells of one row. */
  cells: (item: T, index: number) => ReactNode[];
  onDoubleClick?: (item: T) => void;
  /** The CSS grid columns; equal columns when left out. */
  columns?: string;
}

export function PreviewRows<T>({ label, header, items, cells, onDoubleClick, columns }: PreviewRowsProps<T>) {
  const rowHeight = useRemPixels(ROW_REM);
  const template = { gridTemplateColumns: columns ?? `repeat(${header.length}, minmax(0, 1fr))` };
  const height = Math.max(1, Math.min(items.length, MOST_ROWS_SHOWN)) * rowHeight;
  return (
    <div className="tool-preview">
      <div className="tool-preview-head" role="presentation" style={template}>
        {header.map((cell, column) => (
          <span key={column}>{cell}</span>
        ))}
      </div>
      <VirtualRows
        label={label}
        count={items.length}
        rowHeight={rowHeight}
        height={height}
        row={(index) => {
          const item = items[index] as T;
          return (
          <div
            key={index}
            role="option"
            aria-selected={false}
            className="tool-preview-row"
            style={{ ...template, height: rowHeight }}
            onDoubleClick={onDoubleClick ? () => onDoubleClick(item) : undefined}
          >
            {cells(item, index).map((cell, column) => (
              <span key={column}>{cell}</span>
            ))}
          </div>
          );
        }}
      />
    </div>
  );
}
