// The walks over the family graph that the Kinship Report makes: breadth
// first up the parent links (or down the child links) from a person, each
// generation counted. A report walks up once from every included person,
// so that walk runs over index arrays with a visit stamp rather than a map
// per walk; the walks from the few persons every row is measured against
// (the primary person, their parents, spouses and stepchildren) are kept.
import type { ReportDataset, ReportPerson } from "./reportDataset";

interface SharedAncestor {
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
   * The lowest ancestors the person shares with `others` (the ancestors of
   * another person): shared ones that are not the parent of another shared
   * one, and so not the ancestor of another, in the order the walk met them.
   */
  lowestShared: (id: number, others: ReadonlyMap<number, number>) => SharedAncestor[];
}

function walk(dataset: ReportDataset, id: number, next: (person: ReportPerson) => readonly number[]): Map<number, number> {
  const distances = new Map([[id, 0]]);
  const queue = [id];
  for (let at = 0; at < queue.length; at++) {
    const current = queue[at]!;
    for (const relative of next(dataset.people.get(current)!)) {
      if (distances.has(relative)) continue;
      distances.set(relative, distances.get(current)! + 1);
      queue.push(relative);
    }
  }
  return distances;
}

const kept = (dataset: ReportDataset, next: (person: ReportPerson) => readonly number[]) => {
  const walks = new Map<number, Map<number, number>>();
  return (id: number) => {
    let distances = walks.get(id);
    if (!distances) walks.set(id, (distances = walk(dataset, id, next)));
    return distances;
  };
};

export function kinshipWalks(dataset: ReportDataset): KinshipWalks {
  const ids = [...dataset.people.keys()];
  const indexOf = new Map(ids.map((id, index) => [id, index]));
  // The parents of person i are parentList[parentStart[i] … parentStart[i + 1]).
  const parentStart = new Int32Array(ids.length + 1);
  const parentList: number[] = [];
  ids.forEach((id, index) => {
    for (const parent of dataset.people.get(id)!.parents) parentList.push(indexOf.get(parent.id)!);
    parentStart[index + 1] = parentList.length;
  });
  const parents = Int32Array.from(parentList);
  const seen = new Int32Array(ids.length);
  const aboveShared = new Int32Array(ids.length);
  const distance = new Int32Array(ids.length);
  const queue = new Int32Array(ids.length);
  let stamp = 0;

  const lowestShared = (id: number, others: ReadonlyMap<number, number>): SharedAncestor[] => {
    stamp++;
    const start = indexOf.get(id)!;
    let length = 0;
    queue[length++] = start;
    seen[start] = stamp;
    distance[start] = 0;
    const shared: number[] = [];
    for (let at = 0; at < length; at++) {
      const current = queue[at]!;
      if (others.has(ids[current]!)) shared.push(current);
      for (let link = parentStart[current]!; link < parentStart[current + 1]!; link++) {
        const parent = parents[link]!;
        if (seen[parent] === stamp) continue;
        seen[parent] = stamp;
        distance[parent] = distance[current]! + 1;
        queue[length++] = parent;
      }
    }
    for (const current of shared)
      for (let link = parentStart[current]!; link < parentStart[current + 1]!; link++) aboveShared[parents[link]!] = stamp;
    return shared.filter((index) => aboveShared[index] !== stamp).map((index) => ({ id: ids[index]!, down: distance[index]! }));
  };

  return {
    ancestorsOf: kept(dataset, (person) => person.parents.map((parent) => parent.id)),
    descendantsOf: kept(dataset, (person) => person.children),
    lowestShared,
  };
}
