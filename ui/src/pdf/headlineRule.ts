// The headline rule: a headline (a node with `headlineLevel: 1` — headings,
// section bars, labels, index titles, a table's group rows) that would end
// its page, followed there only by headlines and their own parts
// (`headlineLevel: 2`), starts on the next page instead, and takes what
// follows it along.
//
// pdfmake asks its page-break test (`pageBreakBefore`) about each node once
// the document is laid out, with the nodes it reports on the same page. For
// a block kept whole (a table row, an unbreakable stack) that moved to the
// next page, it reports the page the block would have started on: every
// node in it seems to follow the headline there. Only a text with an `id` is
// told the page its lines were really placed on. So before the layout
// (`markHeadlines`):
// - the first text after each run of headlines gets an id of its own (a
//   probe), and the page that text landed on decides;
// - a headline inside a row kept whole carries an id, and its first text
//   the same id with "@", so that its own page is known too;
// - a page break may be asked only where pdfmake can make one: on the cell
//   of a row outside any other block kept whole. A headline deeper in such
//   a block is one of that block's parts (the block keeps it with what
//   follows); a group row at a table's head, kept with the header row, makes
//   the table itself the headline.
import type { AnchorPages, PdfNode } from "./pdfDefinition";

const PROBE = "keep:";

type Node = { [key: string]: unknown };

/** Where a node sits: in the page flow, as the cell of a row pdfmake may break before, or inside a block kept whole. */
type Place = "flow" | "cell" | "kept";

const isNode = (value: unknown): value is Node => Boolean(value) && typeof value === "object" && !Array.isArray(value);

function hasText(value: unknown): boolean {
  if (typeof value === "string") return value !== "";
  if (Array.isArray(value)) return value.some(hasText);
  return isNode(value) && hasText(value.text);
}

const isTextLeaf = (node: Node) => node.text !== undefined && hasText(node.text);

function firstText(value: unknown): Node | null {
  if (Array.isArray(value)) {
    for (const item of value) {
      const found = firstText(item);
      if (found) return found;
    }
    return null;
  }
  if (!isNode(value)) return null;
  if (value.text !== undefined) return isTextLeaf(value) ? value : null;
  const table = value.table as { body?: unknown } | undefined;
  return firstText(value.stack ?? value.columns ?? table?.body ?? null);
}

interface TableSpec {
  body?: Node[][];
  headerRows?: number;
  keepWithHeaderRows?: number;
  dontBreakRows?: boolean;
}

/** Gives the content the ids and levels the rule reads; the nodes are changed in place. */
export function markHeadlines(content: PdfNode[]): void {
  let probes = 0;
  let awaiting = false;
  const probeId = () => `${PROBE}${++probes}`;

  const visitAll = (value: unknown, place: Place, part: boolean) => {
    if (Array.isArray(value)) for (const item of value) visitAll(item, place, part);
    else if (isNode(value)) visit(value, place, part);
  };

  // A headline whose own page pdfmake may misreport carries an id, and its first text that id with "@".
  const knowOwnPage = (node: Node, textOf: unknown) => {
    if (isTextLeaf(node)) {
      node.id ??= probeId();
      return;
    }
    const text = firstText(textOf);
    if (node.id !== undefined || !text || text.id !== undefined) return;
    node.id = probeId();
    text.id = `${node.id as string}@`;
  };

  const visitTable = (node: Node, place: Place, part: boolean) => {
    const table = node.table as TableSpec;
    const body = table.body ?? [];
    const header = table.headerRows ?? 0;
    const keptHead = Math.max(header > 0 ? header + (table.keepWithHeaderRows ?? 0) : 0, table.dontBreakRows ? 1 : 0);
    const rowPlace = (index: number): Place => (place === "flow" && index >= keptHead ? "cell" : "kept");
    const leadingGroup = body.slice(header, keptHead).find((row) => isNode(row[0]) && row[0].headlineLevel === 1);
    const headed = !part && place === "flow" && leadingGroup !== undefined;
    if (headed) {
      node.headlineLevel = 1;
      knowOwnPage(node, leadingGroup);
      awaiting = true;
    }
    body.forEach((row, index) => {
      const rowPart = part || index < header || (headed && index < keptHead);
      for (const cell of row) visitAll(cell, rowPlace(index), rowPart);
    });
  };

  const visit = (node: Node, place: Place, part: boolean) => {
    // A cell's placeholder under a spanning cell stays empty, as pdfmake wants it.
    if (Object.keys(node).length === 0) return;
    if (part || (node.headlineLevel === 1 && place === "kept")) node.headlineLevel = 2;
    if (node.headlineLevel === 1) {
      if (place === "cell") knowOwnPage(node, node);
      awaiting = true;
    }
    const inPart = node.headlineLevel !== undefined;
    if (node.table) {
      visitTable(node, node.unbreakable ? "kept" : place === "cell" ? "kept" : place, inPart);
      return;
    }
    if (node.text !== undefined) {
      if (awaiting && !inPart && isTextLeaf(node)) {
        node.id ??= probeId();
        awaiting = false;
      }
      return;
    }
    const inner: Place = node.unbreakable || place !== "flow" ? "kept" : "flow";
    visitAll(node.stack ?? node.columns ?? null, inner, inPart);
  };

  visitAll(content, "flow", false);
}

interface NodeInfo {
  id?: string;
  text?: unknown;
  headlineLevel?: number;
  pageNumbers: number[];
}

interface NodeQueries {
  getFollowingNodesOnPage: () => NodeInfo[];
}

// A text with an id is told its real page: the first one listed.
const landedOn = (node: NodeInfo, fallback: number) => (node.id !== undefined && node.text !== undefined ? (node.pageNumbers[0] ?? fallback) : fallback);

const isHeadline = (node: NodeInfo) => node.headlineLevel === 1 || node.headlineLevel === 2;

/**
 * pdfmake's page-break test for content marked by `markHeadlines`; it also
 * records the pages of every anchor (`id`) as it is asked about them.
 */
export function headlineRule(anchors: AnchorPages) {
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
  const ownPage = (node: NodeInfo, following: NodeInfo[], page: number) => {
    if (node.text !== undefined || !node.id?.startsWith(PROBE)) return landedOn(node, page);
    const first = following.find((next) => next.id === `${node.id}@`);
    // Not listed on this page: its row moved whole to a later one.
    return first ? landedOn(first, page) : page + 1;
  };
  return (node: NodeInfo, queries: NodeQueries): boolean => {
    const page = node.pageNumbers[0] ?? 0;
    let moves = false;
    if (node.headlineLevel === 1) {
      const following = followingOnPage(node, queries);
      const own = ownPage(node, following, page);
      const content = following.find((next) => !isHeadline(next) && next.id !== undefined && next.text !== undefined);
      // No text of what follows is on this page: it starts on a later one.
      moves = content ? landedOn(content, page) > own : own === page;
    }
    if (node.id && !node.id.startsWith(PROBE)) {
      const first = landedOn(node, page);
      const pages = moves ? [page + 1] : node.pageNumbers.filter((number) => number >= first);
      anchors.set(node.id, [...new Set(pages)].sort((a, b) => a - b));
    }
    return moves;
  };
}
