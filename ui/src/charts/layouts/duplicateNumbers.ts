// The "[n]" markers of persons who appear more than once in a chart: every
// box of such a person carries the same number, counted in the order of the
// person's first appearance, row by row.

import type { AncestorNode } from "./ancestorTree";
import type { FamilyGroup } from "./descendantFamilies";
import { pushAll } from "./manyValues";

export interface Occurrence {
  id: number;
  row: number;
}

export function duplicateNumbers(order: readonly Occurrence[]): Map<number, number> {
  const first = new Map<number, { row: number; sequence: number; count: number }>();
  order.forEach((occurrence, sequence) => {
    const seen = first.get(occurrence.id);
    if (seen) seen.count++;
    else first.set(occurrence.id, { row: occurrence.row, sequence, count: 1 });
  });
  const repeated = [...first.entries()].filter(([, seen]) => seen.count > 1);
  repeated.sort(([, a], [, b]) => a.row - b.row || a.sequence - b.sequence);
  return new Map(repeated.map(([id], index) => [id, index + 1]));
}

/** Members, then the children's families group by group, then the extras; depth first. */
export function familyOrder(roots: readonly FamilyGroup[]): Occurrence[] {
  const order: Occurrence[] = [];
  const stack = [...roots].reverse();
  while (stack.length > 0) {
    const family = stack.pop()!;
    for (const member of family.members) order.push({ id: member.id, row: family.row });
    pushAll(stack, [...family.groups.flatMap((group) => group.kids), ...family.extras].reverse());
  }
  return order;
}

/** The node, then the father's side, then the mother's; empty slots are skipped. */
export function ancestorOrder(root: AncestorNode, rowSign: number, withRoot: boolean): Occurrence[] {
  const order: Occurrence[] = [];
  const walk = (node: AncestorNode) => {
    if (node.slot.id !== null && (withRoot || node.gen > 0)) order.push({ id: node.slot.id, row: rowSign * node.gen });
    node.parents.forEach(walk);
  };
  walk(root);
  return order;
}
