// The one breadth-first walk over a family graph that the reports share:
// up the parent links or down the child links from a person, each relative
// met once, at the number of generations of its nearest line.

/** Each person reached from `start` (itself at 0) with its distance, in the order the walk meets them. */
export function breadthFirst(start: number, next: (id: number) => Iterable<number>): Map<number, number> {
  const distances = new Map([[start, 0]]);
  const queue = [start];
  for (let at = 0; at < queue.length; at++) {
    const current = queue[at]!;
    for (const relative of next(current)) {
      if (distances.has(relative)) continue;
      distances.set(relative, distances.get(current)! + 1);
      queue.push(relative);
    }
  }
  return distances;
}
