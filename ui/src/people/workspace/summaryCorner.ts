// Where the modern summary card floats over the tree: a corner of the
// canvas whose card, 16 px inside it, leaves the selected box clear, and of
// those the one that hides the fewest other boxes, so the card never hides
// a generation while a free corner is there.
export type SummaryCorner = "right" | "left" | "top";

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

const CORNER_INSET = 16;
const CORNERS: readonly SummaryCorner[] = ["right", "left", "top"];

/** The card's rectangle in the canvas when placed in a corner ("right" and "left" are the bottom corners, "top" the top right). */
export function cornerRect(corner: SummaryCorner, canvas: { width: number; height: number }, card: { width: number; height: number }): Rect {
  const x = corner === "left" ? CORNER_INSET : canvas.width - CORNER_INSET - card.width;
  const y = corner === "top" ? CORNER_INSET : canvas.height - CORNER_INSET - card.height;
  return { x, y, width: card.width, height: card.height };
}

function overlaps(a: Rect, b: Rect): boolean {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

/**
 * The corner for the card: of those that leave the selected box clear, the
 * one covering the fewest boxes, the first in the order right, left, top on
 * a tie; "right" without a selected box or when every corner covers it.
 */
export function summaryCorner(
  canvas: { width: number; height: number },
  card: { width: number; height: number },
  selected: Rect | null,
  boxes: readonly Rect[] = [],
): SummaryCorner {
  if (!selected) return "right";
  const clear = CORNERS.filter((corner) => !overlaps(cornerRect(corner, canvas, card), selected));
  const covered = (corner: SummaryCorner) => boxes.filter((box) => overlaps(cornerRect(corner, canvas, card), box)).length;
  return clear.reduce<SummaryCorner | null>((best, corner) => (best === null || covered(corner) < covered(best) ? corner : best), null) ?? "right";
}
