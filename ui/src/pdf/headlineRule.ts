// The headline rule: a headline (a node with `headlineLevel: 1` — headings,
// section bars, labels, index titles) that would end its page, followed
// there only by headlines and their own parts (`headlineLevel: 2`), starts
// on the next page instead, and takes what follows it along.
//
// pdfmake asks its page-break test (`pageBreakBefore`) about each node once
// the document is laid out, with the nodes it reports on the same page. For
// a block kept whole (a table row, an unbreakable stack) that moved to the
// next page, it reports the page the block would have started on: every
// node in it seems to follow the headline there. Only a text with an `id` is
// told the page its lines were really placed on. So before the layout
// (`markHeadlines`) the first text after each run of headlines gets an id of
// its own (a probe), and the page that text landed on decides. A headline
// inside a block kept whole is one of that block's parts: the block keeps it
// with what follows, and pdfmake can break a page only outside such blocks.
const PROBE = "keep:";

type Node = { [key: string]: unknown };

const isNode = (value: unknown): value is Node => Boolean(value) && typeof value === "object" && !Array.isArray(value);

function hasText(value: unknown): boolean {
  if (typeof value === "string") return value !== "";
  if (Array.isArray(value)) return value.some(hasText);
  return isNode(value) && hasText(value.text);
}

/** Gives the content the ids and levels the rule reads; the nodes are changed in place. */
export function markHeadlines(content: readonly unknown[]): void {
  let probes = 0;
  let awaiting = false;

  // `kept`: inside a table or an unbreakable block; `part`: inside a headline.
  const visit = (value: unknown, kept: boolean, part: boolean) => {
    if (Array.isArray(value)) {
      for (const item of value) visit(item, kept, part);
      return;
    }
    // A cell's placeholder under a spanning cell stays empty, as pdfmake wants it.
    if (!isNode(value) || Object.keys(value).length === 0) return;
    if (part || (kept && value.headlineLevel === 1)) value.headlineLevel = 2;
    if (value.headlineLevel === 1) awaiting = true;
    const inPart = value.headlineLevel !== undefined;
    if (value.text !== undefined) {
      if (awaiting && !inPart && hasText(value.text)) {
        value.id ??= `${PROBE}${++probes}`;
        awaiting = false;
      }
      return;
    }
    const table = value.table as { body?: unknown[][]; headerRows?: number } | undefined;
    if (table) {
      // Header rows are drawn again on every page: a probe there would be told the last of them.
      const header = table.headerRows ?? 0;
      (table.body ?? []).forEach((row, index) => visit(row, true, inPart || index < header));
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
    let moves = false;
    if (node.headlineLevel === 1) {
      const content = followingOnPage(node, queries).find((next) => !isHeadline(next) && next.id !== undefined && next.text !== undefined);
      // No text of what follows is on this page: it starts on a later one.
      moves = content ? landedOn(content, page) > page : true;
    }
    if (node.id && !node.id.startsWith(PROBE)) {
      const first = landedOn(node, page);
      const pages = moves ? [page + 1] : node.pageNumbers.filter((number) => number >= first);
      anchors.set(node.id, [...new Set(pages)].sort((a, b) => a - b));
    }
    return moves;
  };
}
