// Placing trees across the rows side by side: each subtree owns a band as
// wide as its widest row, and a parent is centred over its children. Both
// passes keep their own stacks, so the depth of a tree does not matter.

import type { ChartSpacing } from "./chartSpacing";

export interface PlaceNode {
  /** The node's own extent across. */
  size: number;
  kids: PlaceNode[];
  /** Neighbours of one group are `cross` apart, others `family`. */
  group: number;
  width: number;
  kidsW: number;
  center: number;
  place: (center: number) => void;
}

export function placeNode(size: number, group: number, place: (center: number) => void = () => {}): PlaceNode {
  return { size, kids: [], group, width: 0, kidsW: 0, center: 0, place };
}

const separation = (a: PlaceNode, b: PlaceNode, spacing: ChartSpacing) => (a.group === b.group ? spacing.cross : spacing.family);

function rowWidth(nodes: readonly PlaceNode[], spacing: ChartSpacing): number {
  return nodes.reduce((sum, node, index) => sum + node.width + (index > 0 ? separation(nodes[index - 1]!, node, spacing) : 0), 0);
}

function measure(roots: readonly PlaceNode[], spacing: ChartSpacing): void {
  const order: PlaceNode[] = [];
  const stack = [...roots];
  while (stack.length > 0) {
    const node = stack.pop()!;
    order.push(node);
    stack.push(...node.kids);
  }
  for (const node of order.reverse()) {
    node.kidsW = rowWidth(node.kids, spacing);
    node.width = Math.max(node.size, node.kidsW);
  }
}

function layRow(nodes: readonly PlaceNode[], left: number, spacing: ChartSpacing, stack: [PlaceNode, number][]): void {
  let x = left;
  nodes.forEach((node, index) => {
    if (index > 0) x += separation(nodes[index - 1]!, node, spacing);
    stack.push([node, x]);
    x += node.width;
  });
}

/** Places a forest left to right from 0 and returns its width. */
export function placeSideBySide(roots: readonly PlaceNode[], spacing: ChartSpacing): number {
  measure(roots, spacing);
  const stack: [PlaceNode, number][] = [];
  layRow(roots, 0, spacing, stack);
  while (stack.length > 0) {
    const [node, left] = stack.pop()!;
    node.center = left + node.width / 2;
    node.place(node.center);
    layRow(node.kids, node.center - node.kidsW / 2, spacing, stack);
  }
  return rowWidth(roots, spacing);
}
