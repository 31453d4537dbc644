// Where the modern summary card floats over the tree: the first corner of
// the canvas whose card, 16 px inside it, leaves the selected box clear —
// and, where one of the corners can, every other box of the tree too, so
// the card never hides a generation while a free corner is there.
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
 * The corner for the card: the first that covers no box, else the first that
 * leaves the selected box clear; "right" without a selected box or when every
 * corner covers it.
 */
export function summaryCorner(
  canvas: { width: number; height: number },
  card: { width: number; height: number },
  selected: Rect | null,
  boxes: readonly Rect[] = [],
): SummaryCorner {
  if (!selected) return "right";
  const clear = CORNERS.filter((corner) => !overlaps(cornerRect(corner, canvas, card), selected));
  return clear.find((corner) => !boxes.some((box) => overlaps(cornerRect(corner, canvas, card), box))) ?? clear[0] ?? "right";
}
