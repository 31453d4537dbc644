// The walks over the family graph that the Kinship Report makes. Every
// person is measured against the primary person (and, for terms by
// marriage, against each of the primary person's spouses), so the lowest
// ancestors each person shares with such a root come from one pass over the
// family, parents before children: a person who is an ancestor of the root
// is its own lowest shared ancestor; any other person's are the lowest
// among those of its parents, told apart with each parent's set of shared
// ancestors (a bit per ancestor of the root). That costs about as much as
// the answer per person instead of a walk over all of the person's
// ancestors. Persons in or below a loop of parent links (a data error) have
// no such order and are walked up breadth first instead.
import { breadthFirst } from "./familyWalk";
import type { ReportDataset } from "./reportDataset";

export interface SharedAncestor {
  id: number;
  /** Generations from the person the walk started at. */
  down: number;
}

export interface KinshipWalks {
  /** Each ancestor of the person (the person included, at 0) with its distance; kept per person. */
  ancestorsOf: (id: number) => Map<number, number>;
  /** Each descendant of the person (the person included, at 0) with its distance; kept per person. */
  descendantsOf: (id: number) => Map<number, number>;
  /**
   * Gives `take` every person of the dataset with the lowest ancestors it
   * shares with the root (each an ancestor, or the self, of both that is not
   * the ancestor of another shared one), in the order a breadth-first walk
   * up from the person meets them.
   */
  eachLowestShared: (rootId: number, take: (id: number, lowest: SharedAncestor[]) => void) => void;
}

// A person's lowest shared ancestors as person indexes with their distances, in walk order.
interface Lowest {
  at: Int32Array;
  down: Int32Array;
}

const NONE: Lowest = { at: new Int32Array(0), down: new Int32Array(0) };

function kept(compute: (id: number) => Map<number, number>): (id: number) => Map<number, number> {
  const walks = new Map<number, Map<number, number>>();
  return (id) => {
    let distances = walks.get(id);
    if (!distances) walks.set(id, (distances = compute(id)));
    return distances;
  };
}

export function kinshipWalks(dataset: ReportDataset): KinshipWalks {
  const ids = [...dataset.people.keys()];
  const count = ids.length;
  const indexOf = new Map(ids.map((id, index) => [id, index]));
  // The parents of person i are parents[parentStart[i] … parentStart[i + 1]), each once, in link order.
  const parentStart = new Int32Array(count + 1);
  const parentList: number[] = [];
  ids.forEach((id, index) => {
    const own = new Set<number>();
    for (const parent of dataset.people.get(id)!.parents) own.add(indexOf.get(parent.id)!);
    parentList.push(...own);
    parentStart[index + 1] = parentList.length;
  });
  const parents = Int32Array.from(parentList);
  const parentsOf = (index: number) => parents.subarray(parentStart[index]!, parentStart[index + 1]!);

  // Parents before children (Kahn's order); a person in or below a loop of parent links is never placed.
  const placed = new Uint8Array(count);
  const waiting = Int32Array.from(ids, (_, index) => parentsOf(index).length);
  const childrenOf: number[][] = ids.map(() => []);
  ids.forEach((_, index) => parentsOf(index).forEach((parent) => childrenOf[parent]!.push(index)));
  const topological = ids.map((_, index) => index).filter((index) => waiting[index] === 0);
  for (let at = 0; at < topological.length; at++) {
    placed[topological[at]!] = 1;
    for (const child of childrenOf[topological[at]!]!) {
      waiting[child] = waiting[child]! - 1;
      if (waiting[child] === 0) topological.push(child);
    }
  }

  const ancestorsOf = kept((id) => breadthFirst(id, (current) => dataset.people.get(current)!.parents.map((parent) => parent.id)));
  const descendantsOf = kept((id) => breadthFirst(id, (current) => dataset.people.get(current)!.children));

  // The breadth-first walk up from a person in or below a loop, noting the root's ancestors it meets.
  const walkUp = (start: number, shared: Uint8Array): Lowest => {
    const distance = breadthFirst(start, parentsOf);
    const met = [...distance.keys()].filter((index) => shared[index]);
    const aboveMet = new Set(met.flatMap((index) => [...parentsOf(index)]));
    const lowest = met.filter((index) => !aboveMet.has(index));
    return { at: Int32Array.from(lowest), down: Int32Array.from(lowest, (index) => distance.get(index)!) };
  };

  // A person's entries from those of its parents (each with its shared set): each shared ancestor once, at its
  // nearest distance through the first parent in link order, ordered as a walk up would meet them, and kept
  // unless a parent whose entries lack it has it among its shared ancestors, and so above an entry of its own.
  // The entries are gathered in arrays by person index, marked with a stamp per person answered, not in a map.
  let stamp = 0;
  const nearest = new Int32Array(count);
  const through = new Int32Array(count);
  const position = new Int32Array(count);
  const gathered = new Int32Array(count);
  const inList: Int32Array[] = [];
  const fromParents = (lists: Lowest[], sets: Uint32Array[], slot: Int32Array): Lowest => {
    if (lists.length === 0) return NONE;
    if (lists.length === 1) return { at: lists[0]!.at, down: lists[0]!.down.map((down) => down + 1) };
    stamp++;
    const candidates: number[] = [];
    lists.forEach((list, number) => {
      const members = (inList[number] ??= new Int32Array(count));
      list.at.forEach((at, place) => {
        const down = list.down[place]! + 1;
        members[at] = stamp;
        if (gathered[at] !== stamp) {
          gathered[at] = stamp;
          candidates.push(at);
        } else if (down >= nearest[at]!) return;
        [nearest[at], through[at], position[at]] = [down, number, place];
      });
    });
    const above = (at: number) => sets.some((set, number) => inList[number]![at] !== stamp && (set[slot[at]! >>> 5]! & (1 << (slot[at]! & 31))) !== 0);
    const lowest = candidates.filter((at) => !above(at));
    lowest.sort((a, b) => nearest[a]! - nearest[b]! || through[a]! - through[b]! || position[a]! - position[b]!);
    return { at: Int32Array.from(lowest), down: Int32Array.from(lowest, (at) => nearest[at]!) };
  };

  const eachLowestShared = (rootId: number, take: (id: number, lowest: SharedAncestor[]) => void) => {
    const answer = (index: number, { at, down }: Lowest) =>
      take(ids[index]!, Array.from(at, (ancestor, position) => ({ id: ids[ancestor]!, down: down[position]! })));
    const shared = new Uint8Array(count);
    const slot = new Int32Array(count).fill(-1);
    let members = 0;
    for (const id of ancestorsOf(rootId).keys()) {
      shared[indexOf.get(id)!] = 1;
      slot[indexOf.get(id)!] = members++;
    }
    const words = (members + 31) >>> 5;
    // Each person's lowest shared ancestors and the set of all its shared ones (a bit per ancestor of the root),
    // kept only until its last child has been answered.
    const lowest: (Lowest | undefined)[] = new Array(count);
    const sets: (Uint32Array | null)[] = new Array(count).fill(null);
    const childrenLeft = Int32Array.from(childrenOf, (children) => children.length);
    for (const index of topological) {
      const parentsWithShared = [...parentsOf(index)].filter((parent) => sets[parent] !== null);
      if (shared[index] || parentsWithShared.length > 1) {
        const set = new Uint32Array(words);
        for (const parent of parentsWithShared) {
          const theirs = sets[parent]!;
          for (let word = 0; word < words; word++) set[word]! |= theirs[word]!;
        }
        if (shared[index]) set[slot[index]! >>> 5]! |= 1 << (slot[index]! & 31);
        sets[index] = set;
      } else if (parentsWithShared.length === 1) sets[index] = sets[parentsWithShared[0]!]!;
      lowest[index] = shared[index]
        ? { at: Int32Array.of(index), down: Int32Array.of(0) }
        : fromParents(
            parentsWithShared.map((parent) => lowest[parent]!),
            parentsWithShared.map((parent) => sets[parent]!),
            slot,
          );
      answer(index, lowest[index]!);
      for (const parent of parentsOf(index)) {
        childrenLeft[parent] = childrenLeft[parent]! - 1;
        if (childrenLeft[parent] === 0) [lowest[parent], sets[parent]] = [undefined, null];
      }
      if (childrenLeft[index] === 0) [lowest[index], sets[index]] = [undefined, null];
    }
    for (let index = 0; index < count; index++) if (!placed[index]) answer(index, walkUp(index, shared));
  };

  return { ancestorsOf, descendantsOf, eachLowestShared };
}
