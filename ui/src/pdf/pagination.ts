// Laid-out pieces of a report placed onto pages: a piece that does not fit
// the rest of a page starts the next one, the space above a piece is
// dropped at the top of a page, and a headline (a heading, section bar or
// label) that would end a page alone moves to the next page with what
// follows it. Table rows carry their header, which repeats at the top of
// each page the table continues on.
import type { PageOperation } from "./pdfWriter";

export interface Piece {
  height: number;
  /** Operations relative to the piece's top-left corner at the content's left edge. */
  operations: PageOperation[];
  spaceAbove?: number;
  headline?: boolean;
  pageBreakBefore?: boolean;
  anchors?: string[];
  /** A table's header row, placed again above this piece when it starts a page. */
  repeatHeader?: Piece;
}

export interface PlacedPage {
  operations: PageOperation[];
}

export interface Placement {
  pages: PlacedPage[];
  /** Every anchor's distinct pages (1-based), ascending. */
  anchorPages: Map<string, number[]>;
}

function moved(operation: PageOperation, dx: number, dy: number): PageOperation {
  switch (operation.kind) {
    case "line":
      return { ...operation, x1: operation.x1 + dx, x2: operation.x2 + dx, y1: operation.y1 + dy, y2: operation.y2 + dy };
    default:
      return { ...operation, x: operation.x + dx, y: operation.y + dy };
  }
}

/** The height of a headline and the pieces that follow it until the first one that is not a headline. */
function keptHeight(pieces: readonly Piece[], from: number): number {
  let height = 0;
  for (let at = from; at < pieces.length; at += 1) {
    const piece = pieces[at]!;
    height += piece.height + (at > from ? (piece.spaceAbove ?? 0) : 0);
    if (!piece.headline) break;
  }
  return height;
}

/**
 * A text piece taller than a page (a long note) cut into pieces of whole
 * lines that each fit a page; other pieces are kept whole.
 */
function pageSizedPieces(piece: Piece, bodyHeight: number): Piece[] {
  if (piece.height <= bodyHeight || piece.operations.some((operation) => operation.kind !== "text")) return [piece];
  const slices: Piece[] = [];
  let current: Piece = { ...piece, operations: [], height: 0 };
  let offset = 0;
  for (const operation of piece.operations) {
    if (operation.kind !== "text") continue;
    const top = operation.y - operation.size;
    if (operation.y - offset > bodyHeight && current.operations.length > 0) {
      current.height = top - offset;
      slices.push(current);
      current = { height: 0, operations: [] };
      offset = top;
    }
    current.operations.push({ ...operation, y: operation.y - offset });
  }
  current.height = piece.height - offset;
  slices.push(current);
  return slices;
}

export function placePieces(wholePieces: readonly Piece[], frame: { left: number; top: number; bodyHeight: number }): Placement {
  const pieces = wholePieces.flatMap((piece) => pageSizedPieces(piece, frame.bodyHeight));
  const pages: PlacedPage[] = [{ operations: [] }];
  const anchorPages = new Map<string, number[]>();
  let used = 0;
  const newPage = () => {
    pages.push({ operations: [] });
    used = 0;
  };
  pieces.forEach((piece, index) => {
    const pageEmpty = () => used === 0;
    if (piece.pageBreakBefore && !pageEmpty()) newPage();
    let above = pageEmpty() ? 0 : (piece.spaceAbove ?? 0);
    const needed = piece.headline ? keptHeight(pieces, index) : piece.height;
    if (!pageEmpty() && used + above + needed > frame.bodyHeight) {
      newPage();
      above = 0;
    }
    const page = pages[pages.length - 1]!;
    if (pageEmpty() && piece.repeatHeader && pages.length > 1) {
      for (const operation of piece.repeatHeader.operations) page.operations.push(moved(operation, frame.left, frame.top));
      used = piece.repeatHeader.height;
    }
    const top = frame.top + used + above;
    for (const operation of piece.operations) page.operations.push(moved(operation, frame.left, top));
    for (const anchor of piece.anchors ?? []) {
      const list = anchorPages.get(anchor) ?? [];
      if (!list.includes(pages.length)) list.push(pages.length);
      anchorPages.set(anchor, list);
    }
    used += above + piece.height;
  });
  return { pages, anchorPages };
}
