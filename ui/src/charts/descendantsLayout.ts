// The descendants view: an indented outline read left to right, one box per
// row in depth-first order, each generation one column further right, with
// the person's parents (or slots to add them) in a column before it.

import type { DescendantNode, ParentEntry } from "../persons/personTypes";
import type { BoxSizes } from "./layoutSizes";
import { elbow, finishLayout, personNode, slotNode, type Layout, type LayoutNode } from "./layoutTypes";

function parentsInOrder(parents: readonly ParentEntry[]): ParentEntry[] {
  const bySide = (side: string) => parents.filter((entry) => entry.side === side);
  const rest = parents.filter((entry) => entry.side !== "father" && entry.side !== "mother");
  return [...bySide("father"), ...bySide("mother"), ...rest];
}

export function descendantsLayout(tree: DescendantNode, parents: readonly ParentEntry[] | null | undefined, sizes: BoxSizes): Layout {
  const { w, h, gapX, gapY } = sizes;
  const rowPitch = h + gapY;
  const start = parents ? w + gapX : 0;
  const nodes: LayoutNode[] = [];
  const edges: string[] = [];

  if (parents) {
    const ordered = parentsInOrder(parents);
    ordered.forEach((entry, index) => {
      const y = index * rowPitch;
      nodes.push(personNode(`par${entry.person.id}`, "box", entry.person, { x: 0, y, w, h }));
      edges.push(elbow(w, y + h / 2, w + gapX / 2, start, h / 2));
    });
    let row = ordered.length;
    for (const role of ["father", "mother"] as const) {
      if (parents.some((entry) => entry.side === role)) continue;
      const sex = role === "father" ? "Male" : "Female";
      nodes.push(slotNode(`slot${role}`, "box", role, tree.person.id, sex, { x: 0, y: row * rowPitch, w, h }));
      row += 1;
    }
  }

  // Pre-order with an explicit stack: deep trees must not exhaust the call stack.
  let row = 0;
  const pending: { node: DescendantNode; generation: number; parentAt?: { x: number; y: number } }[] = [
    { node: tree, generation: 0 },
  ];
  while (pending.length > 0) {
    const { node, generation, parentAt } = pending.pop()!;
    const x = start + generation * (w + gapX);
    const y = row * rowPitch;
    row += 1;
    nodes.push(personNode(`d${generation}:${y}`, "box", node.person, { x, y, w, h }));
    if (parentAt) edges.push(elbow(parentAt.x + w, parentAt.y + h / 2, parentAt.x + w + gapX / 2, x, y + h / 2));
    for (let index = node.children.length - 1; index >= 0; index -= 1)
      pending.push({ node: node.children[index]!, generation: generation + 1, parentAt: { x, y } });
  }
  return finishLayout(nodes, edges);
}
