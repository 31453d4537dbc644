// The pedigree: the person at the left, each generation of ancestors in the
// next column, every slot centred on its share of the total height so that
// the two parents of a box always straddle it. Missing parents become empty
// slots that invite adding them; the current spouse and up to twelve
// children sit under the person's box.

import type { AncestorNode, PersonSummary } from "../persons/personTypes";
import { pickFatherMother } from "../persons/relationshipLabels";
import type { PedigreeSizes } from "./layoutSizes";
import { elbow, finishLayout, personNode, slotNode, type Layout, type LayoutNode } from "./layoutTypes";

const MAX_CHILDREN = 12;
const STACK_GAP = 8;
const CHILD_INDENT = 14;
const CHILD_GAP = 3;

export function pedigreeLayout(
  tree: AncestorNode,
  generations: number,
  spouse: PersonSummary | null | undefined,
  children: readonly PersonSummary[],
  sizes: PedigreeSizes,
): Layout {
  const { w, h, gapX, gapY, minorH } = sizes;
  const depth = Math.min(6, Math.max(2, Math.round(generations)));
  const total = 2 ** depth * (h + gapY);
  const columnX = (k: number) => k * (w + gapX);
  const centreY = (k: number, i: number) => ((i + 0.5) * total) / 2 ** k;
  const nodes: LayoutNode[] = [];
  const edges: string[] = [];

  // Explicit stack: the walk visits at most 2^6 boxes, but keeps no recursion.
  const pending: { node: AncestorNode; k: number; i: number }[] = [{ node: tree, k: 0, i: 0 }];
  while (pending.length > 0) {
    const { node, k, i } = pending.pop()!;
    const y = centreY(k, i);
    nodes.push(personNode(`p${k}:${i}`, "box", node.person, { x: columnX(k), y: y - h / 2, w, h }));
    if (k >= depth) continue;
    const [father, mother] = pickFatherMother(node.parents);
    const roles = [
      ["father", father, 2 * i],
      ["mother", mother, 2 * i + 1],
    ] as const;
    for (const [role, parent, slot] of roles) {
      const parentY = centreY(k + 1, slot);
      edges.push(elbow(columnX(k) + w, y, columnX(k) + w + gapX / 2, columnX(k + 1), parentY));
      if (parent !== undefined) {
        pending.push({ node: parent, k: k + 1, i: slot });
      } else {
        const rect = { x: columnX(k + 1), y: parentY - h / 2, w, h };
        nodes.push(slotNode(`s${k + 1}:${slot}`, "box", role, node.person.id, role === "father" ? "Male" : "Female", rect));
      }
    }
  }

  const root = nodes[0]!;
  let bottom = root.y + h;
  if (spouse) {
    nodes.push(personNode("spouse", "box", spouse, { x: 0, y: bottom + STACK_GAP, w, h }));
    bottom += STACK_GAP + h;
  }
  let rowY = bottom + STACK_GAP;
  children.slice(0, MAX_CHILDREN).forEach((child, index) => {
    nodes.push(personNode(`c${index}`, "minor", child, { x: CHILD_INDENT, y: rowY, w: w - CHILD_INDENT, h: minorH }));
    rowY += minorH + CHILD_GAP;
  });
  return finishLayout(nodes, edges);
}
