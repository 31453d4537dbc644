// The headline rule: a headline (a node with `headlineLevel: 1` — headings,
// section bars, labels, index titles) that would end its page, followed
// there only by headlines and their own parts (`headlineLevel: 2`), starts
// on the next page instead, and takes what follows it along.
//
// pdfmake asks its page-break test (`pageBreakBefore`) about each node once
// the document is laid out, and lays the whole document out again for each
// node that moves. A headline inside a block kept whole (a table row, an
// unbreakable stack) is one of that block's parts: the block keeps it with
// what follows, and pdfmake can break a page only outside such blocks.
//
// For a block kept whole that moved to the next page, pdfmake reports the
// page the block would have started on, so a headline before such a block
// can still end its page. Telling those apart needs a probe text after each
// headline, and every headline it moves costs one more layout of the whole
// document: a 300-page report took 30 times as long. Only a text with an
// `id` is told the page its lines were really placed on, which the anchors
// below use.
type Node = { [key: string]: unknown };

const isNode = (value: unknown): value is Node => Boolean(value) && typeof value === "object" && !Array.isArray(value);

/**
 * The level of the texts of a kept table's first row. Each gets an id of
 * its own (`FIRST_ROW_ID` and a number), so the rule learns the page the
 * row really landed on: a row that moved whole to the next page no longer
 * keeps the headline before it on this one.
 */
const FIRST_ROW = 4;
const FIRST_ROW_ID = "first-row-";

/** A table this long or shorter, or a text this short, goes into one unbreakable block with the headlines before it. */
const KEPT_ROWS = 12;
const KEPT_TEXT = 600;

const levelOf = (value: unknown) => (isNode(value) ? value.headlineLevel : undefined);

/** The length of the texts in a node, or Infinity when it holds a picture or a drawing. */
function textLength(value: unknown): number {
  if (typeof value === "string") return value.length;
  if (Array.isArray(value)) return value.reduce((sum: number, item) => sum + textLength(item), 0);
  if (!isNode(value)) return 0;
  if (value.image !== undefined || value.svg !== undefined) return Infinity;
  if (value.text !== undefined) return textLength(value.text);
  return textLength(value.stack ?? value.columns ?? null);
}

/** Whether a node is small enough to move to the next page whole with the headlines before it. */
function keepsWithHeadline(value: unknown): boolean {
  if (!isNode(value) || value.headlineLevel !== undefined || value.pageBreak !== undefined) return false;
  const inner = Array.isArray(value.stack) && value.stack.length === 1 ? value.stack[0] : value;
  const table = isNode(inner) ? (inner.table as { body?: unknown[][]; headerRows?: number } | undefined) : undefined;
  if (table) return (table.body?.length ?? 0) - (table.headerRows ?? 0) <= KEPT_ROWS && textLength(table.body) <= 4 * KEPT_TEXT;
  return textLength(value) <= KEPT_TEXT;
}

/**
 * Puts each run of headlines (and their parts) into one unbreakable block
 * with a short node after it, in place, through stacks: pdfmake then moves
 * them to the next page together in its one layout, where the rule below
 * would cost a layout of the whole document for every headline it moves.
 * Longer nodes are left to the rule.
 */
export function keepHeadlinesWithNext(content: unknown[]): void {
  const kept: unknown[] = [];
  for (let index = 0; index < content.length; ) {
    const value = content[index];
    if (levelOf(value) === 1 || levelOf(value) === 2) {
      let end = index;
      while (end < content.length && (levelOf(content[end]) === 1 || levelOf(content[end]) === 2)) end++;
      const run = content.slice(index, end);
      if (run.some((node) => levelOf(node) === 1) && end < content.length && keepsWithHeadline(content[end])) {
        const first = run[0] as Node;
        const pageBreak = first.pageBreak;
        if (pageBreak !== undefined) delete first.pageBreak;
        kept.push({ stack: [...run, content[end]], unbreakable: true, ...(pageBreak !== undefined ? { pageBreak } : {}) });
        index = end + 1;
      } else {
        kept.push(...run);
        index = end;
      }
      continue;
    }
    if (isNode(value) && Array.isArray(value.stack) && value.unbreakable !== true) keepHeadlinesWithNext(value.stack);
    kept.push(value);
    index++;
  }
  content.splice(0, content.length, ...kept);
}

/** Gives the content the levels the rule reads; the nodes are changed in place. */
export function markHeadlines(content: readonly unknown[]): void {
  let probes = 0;
  const markFirstRow = (value: unknown) => {
    if (Array.isArray(value)) value.forEach(markFirstRow);
    else if (isNode(value) && value.headlineLevel === undefined) {
      if (value.text === undefined) markFirstRow(value.stack ?? value.columns ?? null);
      else {
        value.headlineLevel = FIRST_ROW;
        value.id ??= `${FIRST_ROW_ID}${++probes}`;
      }
    }
  };
  // `kept`: inside a table or an unbreakable block; `part`: inside a headline.
  const visit = (value: unknown, kept: boolean, part: boolean) => {
    if (Array.isArray(value)) {
      for (const item of value) visit(item, kept, part);
      return;
    }
    // A cell's placeholder under a spanning cell stays empty, as pdfmake wants it.
    if (!isNode(value) || Object.keys(value).length === 0) return;
    if (part || (kept && value.headlineLevel === 1)) value.headlineLevel = 2;
    const inPart = value.headlineLevel !== undefined;
    if (value.text !== undefined) return;
    const table = value.table as { body?: unknown[][]; headerRows?: number; dontBreakRows?: boolean } | undefined;
    if (table) {
      // Header rows are drawn again on every page.
      const header = table.headerRows ?? 0;
      (table.body ?? []).forEach((row, index) => visit(row, true, inPart || index < header));
      if (table.dontBreakRows && !inPart) markFirstRow(table.body?.[header] ?? null);
      return;
    }
    visit(value.stack ?? value.columns ?? null, kept || value.unbreakable === true, inPart);
  };

  visit(content, false, false);
}

interface NodeInfo {
  id?: string;
  text?: unknown;
  headlineLevel?: number;
  pageNumbers: number[];
  stack?: boolean;
  columns?: unknown;
  table?: unknown;
  ul?: unknown;
  ol?: unknown;
}

interface NodeQueries {
  getFollowingNodesOnPage: () => NodeInfo[];
}

// A text with an id is told its real page: the first one listed.
const landedOn = (node: NodeInfo, fallback: number) => (node.id !== undefined && node.text !== undefined ? (node.pageNumbers[0] ?? fallback) : fallback);

const isHeadline = (node: NodeInfo) => node.headlineLevel === 1 || node.headlineLevel === 2;

const isContainer = (node: NodeInfo) =>
  node.stack === true || node.columns !== undefined || node.table !== undefined || node.ul !== undefined || node.ol !== undefined;

/**
 * The level of the running title's and the footer's nodes. pdfmake lists
 * them among a page's nodes after its content, so without it a headline at
 * the foot of a page with a running title seemed followed by a text.
 */
const PAGE_FURNITURE = 3;

/** Marks a header or footer node and everything in it as page furniture, in place. */
export function markPageFurniture(node: Node): Node {
  const visit = (value: unknown) => {
    if (Array.isArray(value)) value.forEach(visit);
    else if (isNode(value)) {
      value.headlineLevel = PAGE_FURNITURE;
      visit(value.stack ?? value.columns ?? null);
    }
  };
  visit(node);
  return node;
}

/**
 * pdfmake's page-break test for content marked by `markHeadlines`; it also
 * records the pages of every anchor (`id`) as it is asked about them.
 */
export function headlineRule(anchors: Map<string, number[]>) {
  // The nodes that follow one on its page are found by a walk over the rest
  // of the document; the walk is made once per page and the later headlines
  // of that page read their part of it.
  let walked: { page: number; following: NodeInfo[]; at: Map<NodeInfo, number> } | null = null;
  const followingOnPage = (node: NodeInfo, queries: NodeQueries): NodeInfo[] => {
    const page = node.pageNumbers[0] ?? 0;
    const at = walked?.page === page ? walked.at.get(node) : undefined;
    if (walked && at !== undefined) return walked.following.slice(at + 1);
    const following = queries.getFollowingNodesOnPage();
    walked = { page, following, at: new Map(following.map((next, index) => [next, index])) };
    return following;
  };
  return (node: NodeInfo, queries: NodeQueries): boolean => {
    const page = node.pageNumbers[0] ?? 0;
    // A table, stack, columns or list is only where what it holds is; the
    // running title and footer are not the page's content.
    const elsewhere = (next: NodeInfo) =>
      isContainer(next) || next.headlineLevel === PAGE_FURNITURE || (next.headlineLevel === FIRST_ROW && landedOn(next, page) > page);
    const moves = node.headlineLevel === 1 && followingOnPage(node, queries).every((next) => isHeadline(next) || elsewhere(next));
    if (node.id && !node.id.startsWith(FIRST_ROW_ID)) {
      const first = landedOn(node, page);
      const pages = moves ? [page + 1] : node.pageNumbers.filter((number) => number >= first);
      anchors.set(node.id, [...new Set(pages)].sort((a, b) => a - b));
    }
    return moves;
  };
}
