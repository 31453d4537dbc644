// A grid of the classic Sources page that draws only the rows in view: a
// row of column names over the scrolling rows, both laid out on the columns
// the grid's class gives (rows use the class "sources-classic-rows__row"),
// filling the height its pane leaves it.
import type { ReactNode } from "react";
import { VirtualRows, type VirtualRowsProps } from "../kit/VirtualRows";
import { useFilledHeight } from "./useFilledHeight";

export interface ClassicRowsGridProps extends Omit<VirtualRowsProps, "height"> {
  /** The column names; an empty one heads a column of marks. */
  heads: readonly string[];
  gridClass: string;
}

// The rows' height until the page has laid the pane out.
const FALLBACK_HEIGHT = 192;

export function ClassicRowsGrid({ heads, gridClass, ...rows }: ClassicRowsGridProps) {
  const { holder, height } = useFilledHeight(FALLBACK_HEIGHT);
  const names: ReactNode[] = heads.map((head, index) => <span key={index}>{head}</span>);
  return (
    <div className={`sources-classic-rows ${gridClass}`}>
      <div className="sources-classic-rows__head" aria-hidden>
        {names}
      </div>
      <div ref={holder} className="sources-classic-rows__holder">
        <VirtualRows {...rows} height={height} />
      </div>
    </div>
  );
}
