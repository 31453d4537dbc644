// The table parts the list reports share: columns written as label and
// width pairs, the full-width group row with its count, the kind's divider
// and the date cell with its place below.
import { shortPlace } from "./reportDates";
import type { TableBlock, TableColumn, TableRow } from "./reportDocument";
import { dividerOn, type ReportOptions } from "./reportOptions";
import type { ReportCell, TextValue } from "./richText";

export type ColumnSpec = [label: string, width: string, numeric?: boolean];

export function columns(specs: readonly ColumnSpec[]): TableColumn[] {
  return specs.map(([label, width, numeric]) => (numeric ? { label, width, numeric } : { label, width }));
}

/** A table with the header band and the kind's divider. */
export function bandTable(
  kind: string,
  options: Pick<ReportOptions, "divider">,
  specs: readonly ColumnSpec[],
  rows: TableRow[],
  style: "dotted" | "solid" = "dotted",
): TableBlock {
  return { type: "table", header: "band", divider: dividerOn(kind, options) ? style : null, columns: columns(specs), rows };
}

/** A full-width row with the heading and, as its second line, the count. */
export function groupRow(heading: TextValue, count: number): TableRow {
  return { cells: [{ text: heading, sub: `·  ${count}` }], group: true };
}

/** The date display with the short place below. */
export function dateCell(date: string | null | undefined, place: string | null | undefined): ReportCell {
  const sub = shortPlace(place);
  return sub ? { text: date ?? "", sub } : date ?? "";
}
