// A grid of the classic Sources page that draws only the rows in view: a
// row of column names over the scrolling rows, both laid out on the columns
// the grid's class gives (rows use the class "sources-classic-rows__row").
import type { ReactNode } from "react";
import { VirtualRows, type VirtualRowsProps } from "../filters/VirtualRows";

export interface ClassicRowsGridProps extends VirtualRowsProps {
  /** The column names; an empty one heads a column of marks. */
  heads: readonly string[];
  gridClass: string;
}

export function ClassicRowsGrid({ heads, gridClass, ...rows }: ClassicRowsGridProps) {
  const names: ReactNode[] = heads.map((head, index) => <span key={index}>{head}</span>);
  return (
    <div className={`sources-classic-rows ${gridClass}`}>
      <div className="sources-classic-rows__head" aria-hidden>
        {names}
      </div>
      <VirtualRows {...rows} />
    </div>
  );
}
