// What the on-screen tree layouts hand to the tree view: positioned boxes
// (people and the empty slots that invite adding one) and connector paths,
// with the bounding box the view fits and pans.

import type { PersonSummary } from "../persons/personTypes";
import { lifeSpan } from "../kit/dates";

export type SlotRole = "father" | "mother" | "spouse" | "child";

export interface LayoutNode {
  key: string;
  kind: "box" | "card" | "minor";
  id: number | null;
  slot?: SlotRole;
  forId?: number;
  label: string;
  sub: string;
  sex: string;
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface Layout {
  nodes: LayoutNode[];
  edges: string[];
  ox: number;
  oy: number;
  width: number;
  height: number;
}

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

const SLOT_LABELS: Record<SlotRole, string> = {
  father: "Add Father",
  mother: "Add Mother",
  spouse: "Add Spouse",
  child: "Add Child",
};

export function personNode(key: string, kind: LayoutNode["kind"], person: PersonSummary, rect: Rect): LayoutNode {
  return {
    key,
    kind,
    id: person.id,
    label: person.display_name || "(unnamed)",
    sub: lifeSpan(person.birth, person.death),
    sex: person.sex,
    ...rect,
  };
}

export function slotNode(key: string, kind: LayoutNode["kind"], slot: SlotRole, forId: number, sex: string, rect: Rect): LayoutNode {
  return { key, kind, id: null, slot, forId, label: SLOT_LABELS[slot], sub: "", sex, ...rect };
}

/** The bounding box of some rectangles, or null for none. */
export function boundsOf(rects: readonly Rect[]): Rect | null {
  if (rects.length === 0) return null;
  let [left, top, right, bottom] = [Infinity, Infinity, -Infinity, -Infinity];
  for (const rect of rects) {
    left = Math.min(left, rect.x);
    top = Math.min(top, rect.y);
    right = Math.max(right, rect.x + rect.w);
    bottom = Math.max(bottom, rect.y + rect.h);
  }
  return { x: left, y: top, w: right - left, h: bottom - top };
}

/** The nodes with their bounding box; an empty layout sits at the origin. */
export function finishLayout(nodes: LayoutNode[], edges: string[]): Layout {
  const bounds = boundsOf(nodes) ?? { x: 0, y: 0, w: 0, h: 0 };
  return { nodes, edges, ox: bounds.x, oy: bounds.y, width: bounds.w, height: bounds.h };
}

/** A connector leaving (x1, y1) horizontally, turning at mid x to reach (x2, y2). */
export function elbow(x1: number, y1: number, midX: number, x2: number, y2: number): string {
  return `M${x1},${y1} H${midX} V${y2} H${x2}`;
}
