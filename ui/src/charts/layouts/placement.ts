// Placing trees across the rows side by side: each subtree owns a band as
// wide as its widest row, and a parent is centred over its children. Both
// passes keep their own stacks, so the depth of a tree does not matter.

import type { ChartSpacing } from "./chartSpacing";
import { pushAll } from "./manyValues";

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

/** Every node after all of its descendants. */
function postOrder(roots: readonly PlaceNode[]): PlaceNode[] {
  const order: PlaceNode[] = [];
  const stack = [...roots];
  while (stack.length > 0) {
    const node = stack.pop()!;
    order.push(node);
    pushAll(stack, node.kids);
  }
  return order.reverse();
}

function measure(roots: readonly PlaceNode[], spacing: ChartSpacing): void {
  for (const node of postOrder(roots)) {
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

interface Contour {
  left: number[];
  right: number[];
}


// Packs children as close as their contours allow; answers the children's
// offsets from the parent's centre and the children's merged contour.
function packKids(kids: readonly PlaceNode[], contours: Map<PlaceNode, Contour>, spacing: ChartSpacing): { offsets: number[]; merged: Contour } {
  const first = contours.get(kids[0]!)!;
  const merged: Contour = { left: [...first.left], right: [...first.right] };
  const offsets = [0];
  for (let index = 1; index < kids.length; index++) {
    const kid = contours.get(kids[index]!)!;
    const gap = separation(kids[index - 1]!, kids[index]!, spacing);
    const shared = Math.min(merged.right.length, kid.left.length);
    let offset = offsets[index - 1]!;
    if (shared > 0) {
      offset = -Infinity;
      for (let level = 0; level < shared; level++) offset = Math.max(offset, merged.right[level]! - kid.left[level]! + gap);
    }
    offsets.push(offset);
    for (let level = 0; level < kid.left.length; level++) {
      const [left, right] = [offset + kid.left[level]!, offset + kid.right[level]!];
      merged.left[level] = level < merged.left.length ? Math.min(merged.left[level]!, left) : left;
      merged.right[level] = level < merged.right.length ? Math.max(merged.right[level]!, right) : right;
    }
    contours.delete(kids[index]!);
  }
  contours.delete(kids[0]!);
  const middle = (offsets[0]! + offsets[offsets.length - 1]!) / 2;
  const shift = (values: number[]) => values.map((value) => value - middle);
  return { offsets: shift(offsets), merged: { left: shift(merged.left), right: shift(merged.right) } };
}

/** Places a forest packed by contours, centred on 0: subtrees slide under each other where their rows leave room. */
export function placeContours(roots: readonly PlaceNode[], spacing: ChartSpacing): void {
  if (roots.length === 0) return;
  const contours = new Map<PlaceNode, Contour>();
  const offsets = new Map<PlaceNode, number[]>();
  for (const node of postOrder(roots)) {
    const own = { left: [-node.size / 2], right: [node.size / 2] };
    if (node.kids.length === 0) {
      contours.set(node, own);
      continue;
    }
    const packed = packKids(node.kids, contours, spacing);
    offsets.set(node, packed.offsets);
    contours.set(node, { left: [...own.left, ...packed.merged.left], right: [...own.right, ...packed.merged.right] });
  }
  const forest = packKids(roots, contours, spacing);
  const stack: [PlaceNode, number][] = roots.map((root, index) => [root, forest.offsets[index]!]);
  while (stack.length > 0) {
    const [node, center] = stack.pop()!;
    node.center = center;
    node.place(center);
    node.kids.forEach((kid, index) => stack.push([kid, center + offsets.get(node)![index]!]));
  }
}
