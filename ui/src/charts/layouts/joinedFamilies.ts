// Seating the separate descendant families of an extended family chart
// beside the families they marry into. Every tree of the forest after the
// first that shares a person with an earlier one (a spouse drawn in one and
// as a child in the other), or whose top is the child of a person drawn in
// one, leaves the end of the forest and stands beside the earlier tree's
// branch in its own top row, on the side where the shared person lies, so
// the two boxes of the person stand near each other and the chart reads as
// one family instead of a row of strangers. Only the order across changes:
// no box, line or marker does.

import type { FamilyGroup } from "./descendantFamilies";
import { pushAll } from "./manyValues";

interface Seat {
  /** The family this one hangs below (its parents' family) or beside (the family it follows); null for a tree's top. */
  above: FamilyGroup | null;
  /** Whether the family is one of its parents' children (placed in their children's row, followed by its extras). */
  child: boolean;
  /** The index of the tree the family belongs to. */
  tree: number;
  /** Its place in its tree, depth first. */
  rank: number;
  /** The child placed just before this one among its parents' children. */
  elder: FamilyGroup | null;
}

/** Every family of the forest with its seat; answers the families of each tree, depth first. */
function seatFamilies(forest: readonly FamilyGroup[], seats: Map<FamilyGroup, Seat>): FamilyGroup[][] {
  return forest.map((top, tree) => {
    const families: FamilyGroup[] = [];
    const stack: [FamilyGroup, FamilyGroup | null, boolean, FamilyGroup | null][] = [[top, null, false, null]];
    while (stack.length > 0) {
      const [family, above, child, elder] = stack.pop()!;
      seats.set(family, { above, child, tree, rank: families.length, elder });
      families.push(family);
      const kids = family.groups.flatMap((group) => group.kids);
      const below = [
        ...kids.map((kid, index): [FamilyGroup, FamilyGroup, boolean, FamilyGroup | null] => [kid, family, true, kids[index - 1] ?? null]),
        ...family.extras.map((extra): [FamilyGroup, FamilyGroup, boolean, FamilyGroup | null] => [extra, family, false, null]),
      ];
      pushAll(stack, below.reverse());
    }
    return families;
  });
}

/** The family on the way up from `family` that lies in `row`: the branch a tree topped in that row can stand beside. */
function branchAt(family: FamilyGroup, row: number, seats: ReadonlyMap<FamilyGroup, Seat>): FamilyGroup | null {
  let current: FamilyGroup | null = family;
  while (current && current.row > row) current = seats.get(current)!.above;
  return current && current.row === row ? current : null;
}

interface Neighbours {
  before: FamilyGroup[];
  after: FamilyGroup[];
}

/**
 * Moves each tree of the forest that shares a person with an earlier tree,
 * or whose top is a child of a person drawn in one (a child the row limit
 * kept out of the parents' family), beside the earlier tree's branch, and
 * answers the trees that stand side by side, in order. Of those persons, at
 * or below the later tree's top row, the one under the narrowest branch
 * decides (the first of them on a tie).
 */
export function joinFamilies(forest: readonly FamilyGroup[], parentsOf: (id: number) => readonly number[]): FamilyGroup[] {
  const seats = new Map<FamilyGroup, Seat>();
  const trees = seatFamilies(forest, seats);
  const where = new Map<number, FamilyGroup[]>();
  for (const families of trees)
    for (const family of families)
      for (const member of family.members) {
        const found = where.get(member.id);
        if (found) found.push(family);
        else where.set(member.id, [family]);
      }
  // How many families hang below or beside a family, in its own tree: the
  // narrower the branch, the nearer the shared person; and the share of them
  // before a family, depth first, tells on which side of the branch it lies.
  const weight = new Map<FamilyGroup, number>();
  for (const families of trees)
    for (let index = families.length - 1; index >= 0; index--) {
      const family = families[index]!;
      const own = (weight.get(family) ?? 0) + 1;
      weight.set(family, own);
      const above = seats.get(family)!.above;
      if (above) weight.set(above, (weight.get(above) ?? 0) + own);
    }

  const neighbours = new Map<FamilyGroup, Neighbours>();
  const standing = new Set(forest);
  trees.forEach((families, index) => {
    const top = forest[index]!;
    let best: { branch: FamilyGroup; other: FamilyGroup } | null = null;
    // The persons the tree shares with earlier trees, and the parents of its top's persons drawn in an earlier tree.
    const joined = [...families.flatMap((family) => family.members.map((member) => member.id)), ...top.members.flatMap((member) => parentsOf(member.id))];
    for (const id of joined)
      for (const other of where.get(id) ?? []) {
        const branch = seats.get(other)!.tree < index ? branchAt(other, top.row, seats) : null;
        if (branch && (!best || weight.get(branch)! < weight.get(best.branch)!)) best = { branch, other };
      }
    if (!best) return;
    const { branch, other } = best;
    const [seat, at] = [seats.get(branch)!, seats.get(other)!];
    // A tree stands on the side of the branch where the shared person lies. Left of a child stands its
    // elder sibling's band, so there the tree follows the elder sibling; the eldest child has no room on its left.
    const left = at.tree === seat.tree && (at.rank - seat.rank) * 2 < weight.get(branch)!;
    const [beside, side] = !left ? [branch, "after"] : !seat.child ? [branch, "before"] : seat.elder ? [seat.elder, "after"] : [branch, "after"];
    const sides = neighbours.get(beside) ?? { before: [], after: [] };
    neighbours.set(beside, sides);
    sides[side as keyof Neighbours].push(top);
    standing.delete(top);
    if (standing.has(branch)) standing.add(top);
    // Families further down the moved tree now hang from the branch, for the trees after it.
    seats.set(top, { above: branch, child: false, tree: index, rank: 0, elder: null });
  });

  // The families beside `families` in order. A standing tree keeps its own
  // extras; any other family gives them up to the list it stands in, since
  // followers have no followers of their own in the placement.
  const inOrder = (families: readonly FamilyGroup[], keepExtras: boolean): FamilyGroup[] => {
    const order: FamilyGroup[] = [];
    const stack: [FamilyGroup, boolean][] = families.map((family): [FamilyGroup, boolean] => [family, true]).reverse();
    while (stack.length > 0) {
      const [family, open] = stack.pop()!;
      if (!open) {
        order.push(family);
        continue;
      }
      const sides = neighbours.get(family) ?? { before: [], after: [] };
      const own = keepExtras ? [] : family.extras.splice(0);
      const next: [FamilyGroup, boolean][] = [
        ...sides.before.map((before): [FamilyGroup, boolean] => [before, true]),
        [family, false],
        ...[...own, ...sides.after].map((after): [FamilyGroup, boolean] => [after, true]),
      ];
      pushAll(stack, next.reverse());
    }
    return order;
  };
  // A child's followers come after it in its parents' children's row; a standing tree's come beside it in the forest.
  for (const [family, seat] of seats) {
    const sides = neighbours.get(family);
    if (seat.child) family.extras = inOrder([...family.extras, ...(sides ? [...sides.before, ...sides.after] : [])], false);
    else if (standing.has(family)) family.extras = inOrder(family.extras, false);
  }
  return inOrder(
    forest.filter((top) => seats.get(top)!.above === null),
    true,
  );
}
