// Which rows of the People index are on screen and which pages of
// `list_persons` hold them. The index draws only the rows in its window and
// asks for the pages those rows fall in, so a tree of any size costs the
// same to scroll.

/** A row's height in rem: 26 pixels at the usual root font size. */
export const INDEX_ROW_REM = 1.625;
export const INDEX_PAGE_SIZE = 500;
/** Rows drawn above and below the window, so a quick scroll shows no gap. */
export const INDEX_OVERSCAN = 10;
/**
 * A list of at most this many rows is filled in whole, in the background,
 * once its view has been still for `INDEX_FILL_DELAY_MS`: every page then
 * costs the back end a sort of the whole tree, so a jump to a page not held
 * would wait for one, and a held page shows at once.
 */
export const INDEX_FILL_LIMIT = 200_000;
export const INDEX_FILL_DELAY_MS = 2_000;
/** Pages asked for in one background request. */
export const INDEX_FILL_RUN = 40;

export interface RowWindow {
  first: number;
  /** One past the last row drawn. */
  end: number;
}

/** The rows drawn for a scroll position, within a list of `total` rows `rowHeight` pixels high. */
export function rowWindow(scrollTop: number, viewHeight: number, total: number, rowHeight: number): RowWindow {
  const first = Math.max(0, Math.floor(scrollTop / rowHeight) - INDEX_OVERSCAN);
  const end = Math.min(total, Math.ceil((scrollTop + viewHeight) / rowHeight) + INDEX_OVERSCAN);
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

/**
 * The next pages the background fill asks for: up to `INDEX_FILL_RUN`
 * neighbouring pages not held, the nearest to the window's last page, ahead
 * of it before behind it. Empty when the list is held whole.
 */
export function nextFillRun(total: number, held: (page: number) => boolean, from: number): number[] {
  const pages = Math.ceil(total / INDEX_PAGE_SIZE);
  if (pages === 0) return [];
  const start = Math.min(Math.max(0, from), Math.max(0, pages - 1));
  let first = -1;
  for (let distance = 0; first < 0 && (start + distance < pages || start - distance >= 0); distance += 1) {
    if (start + distance < pages && !held(start + distance)) first = start + distance;
    else if (start - distance >= 0 && !held(start - distance)) first = start - distance;
  }
  if (first < 0) return [];
  // Behind the window the run reaches back from the gap's near end.
  const step = first >= start ? 1 : -1;
  const run: number[] = [];
  for (let page = first; page >= 0 && page < pages && run.length < INDEX_FILL_RUN && !held(page); page += step) run.push(page);
  return run.sort((a, b) => a - b);
}
