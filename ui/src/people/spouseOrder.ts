// The ordering rules of the Set Spouse Order dialog: sorting couples by
// their marriage key and telling whether the user changed the order.

export interface SpouseOrderRow {
  relationship_id: number;
  spouse_id: number;
  name: string;
  marriage_date?: string | null;
  marriage_place?: string | null;
  marriage_sort?: string | number | null;
}

function hasKey(row: SpouseOrderRow): boolean {
  return row.marriage_sort !== null && row.marriage_sort !== undefined && row.marriage_sort !== "";
}

/** Rows with a marriage key first, by key; otherwise the earlier place wins. */
export function sortByMarriage(rows: readonly SpouseOrderRow[]): SpouseOrderRow[] {
  return [...rows].sort((a, b) => {
    if (hasKey(a) !== hasKey(b)) return hasKey(a) ? -1 : 1;
    if (!hasKey(a) || a.marriage_sort === b.marriage_sort) return 0;
    return a.marriage_sort! < b.marriage_sort! ? -1 : 1;
  });
}

export function sameOrder(a: readonly SpouseOrderRow[], b: readonly SpouseOrderRow[]): boolean {
  return a.length === b.length && a.every((row, index) => row.relationship_id === b[index]?.relationship_id);
}

/** The "Marriage" cell: the formatted date and the place joined by " in ". */
export function marriageCell(row: SpouseOrderRow, formatDate: (text: string) => string): string {
  const date = row.marriage_date ? formatDate(row.marriage_date) : "";
  return [date, row.marriage_place ?? ""].filter((part) => part !== "").join(" in ");
}
