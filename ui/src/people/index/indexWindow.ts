// Which rows of the People index are on screen and which pages of
// `list_persons` hold them. The index draws only the rows in its window and
// asks for the pages those rows fall in, so a tree of any size costs the
// same to scroll.

export const INDEX_ROW_HEIGHT = 26;
export const INDEX_PAGE_SIZE = 500;
/** Rows drawn above and below the window, so a quick scroll shows no gap. */
export const INDEX_OVERSCAN = 10;

export interface RowWindow {
  first: number;
  /** One past the last row drawn. */
  end: number;
}

/** The rows drawn for a scroll position, within a list of `total` rows. */
export function rowWindow(scrollTop: number, viewHeight: number, total: number): RowWindow {
  const first = Math.max(0, Math.floor(scrollTop / INDEX_ROW_HEIGHT) - INDEX_OVERSCAN);
  const end = Math.min(total, Math.ceil((scrollTop + viewHeight) / INDEX_ROW_HEIGHT) + INDEX_OVERSCAN);
  return { first, end: Math.max(first, end) };
}

/** The page numbers that hold the rows of a window. */
export function pagesOf(window: RowWindow): number[] {
  if (window.end <= window.first) return [0];
  const pages: number[] = [];
  for (let page = Math.floor(window.first / INDEX_PAGE_SIZE); page * INDEX_PAGE_SIZE < window.end; page += 1) pages.push(page);
  return pages;
}

/** Ascending page numbers grouped into runs of neighbours: [3, 4, 7] gives [[3, 4], [7]]. */
export function consecutiveRuns(pages: readonly number[]): number[][] {
  const runs: number[][] = [];
  for (const page of [...pages].sort((a, b) => a - b)) {
    const last = runs.at(-1);
    if (last && page === last.at(-1)! + 1) last.push(page);
    else runs.push([page]);
  }
  return runs;
}

/**
 * The number of rows the list holds. With a known count (the whole tree or
 * a filter) that count; otherwise the rows loaded so far, and while the
 * last loaded page was full, the list may grow when it is scrolled to.
 */
export function listLength(knownCount: number | null, pages: ReadonlyMap<number, readonly unknown[]>): number {
  if (knownCount !== null) return knownCount;
  let length = 0;
  for (let page = 0; pages.has(page); page += 1) {
    const rows = pages.get(page)!;
    length += rows.length;
    if (rows.length < INDEX_PAGE_SIZE) break;
  }
  return length;
}
