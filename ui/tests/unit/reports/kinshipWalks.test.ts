import { describe, expect, it } from "vitest";
import { kinshipWalks, type SharedAncestor } from "../../../src/reports/kinshipWalks";
import { prepareReportDataset, type ReportDataset } from "../../../src/reports/reportDataset";
import type { ReportSnapshot } from "../../../src/reports/reportSnapshot";
import { snapshotOf, type CoupleFixture, type PersonFixture } from "./snapshotFixture";

const datasetOf = (snapshot: ReportSnapshot) => prepareReportDataset(snapshot, null, { includePrivate: true, privatizeLiving: false }, 2026);

function lowestSharedWith(dataset: ReportDataset, rootId: number) {
  const found = new Map<number, SharedAncestor[]>();
  kinshipWalks(dataset).eachLowestShared(rootId, (id, lowest) => {
    expect(found.has(id), `${id} given twice`).toBe(false);
    found.set(id, lowest);
  });
  return found;
}

// The lowest shared ancestors as plainly as they are defined: walk up from
// both persons over every parent link, take the ancestors they share in the
// order the walk from the person meets them, and keep those that are not
// the ancestor of another shared one.
function ancestorsWithDistances(dataset: ReportDataset, id: number): Map<number, number> {
  const found = new Map([[id, 0]]);
  const queue = [id];
  while (queue.length > 0) {
    const current = queue.shift()!;
    for (const parent of dataset.people.get(current)!.parents)
      if (!found.has(parent.id)) {
        found.set(parent.id, found.get(current)! + 1);
        queue.push(parent.id);
      }
  }
  return found;
}

function plainLowestShared(dataset: ReportDataset, id: number, rootId: number) {
  const rootAncestors = ancestorsWithDistances(dataset, rootId);
  const shared = [...ancestorsWithDistances(dataset, id)].filter(([ancestor]) => rootAncestors.has(ancestor));
  const isAncestorOf = (above: number, below: number) => above !== below && ancestorsWithDistances(dataset, below).has(above);
  return shared.filter(([ancestor]) => !shared.some(([other]) => isAncestorOf(ancestor, other))).map(([ancestor, down]) => ({ id: ancestor, down }));
}

// A random family of up to 40 persons: most are born to a couple of earlier
// persons (often close relatives, so that lines cross and collapse), some
// have a second pair of parents (an adoption) that may repeat a parent, some
// couples have one partner only, and the couples and ids come in random
// order so that the order of parent links follows no pattern. With `loop`,
// one earlier person is also recorded as the child of a later one.
function randomFamily(seed: number, loop: boolean): ReportSnapshot {
  let state = seed;
  const random = () => (state = (state * 1103515245 + 12345) % 2147483648) / 2147483648;
  const pick = <T,>(items: readonly T[]) => items[Math.floor(random() * items.length)]!;
  const count = 6 + Math.floor(random() * 35);
  const ids = Array.from({ length: count }, (_, index) => index + 1).sort(() => random() - 0.5);
  const people: PersonFixture[] = ids.map((id) => ({ id, given: `P${id}`, sex: pick(["Male", "Female", "Unknown"]) }));
  const couples: CoupleFixture[] = [];
  const near = (before: number) => ids[Math.max(0, before - 1 - Math.floor(random() * Math.min(before, random() < 0.7 ? 6 : before)))]!;
  const coupleFor = (before: number): CoupleFixture => {
    const existing = couples.filter((couple) => couple.partners.every((id) => id === null || ids.indexOf(id) < before));
    if (existing.length > 0 && random() < 0.5) return pick(existing);
    const first = near(before);
    const second = random() < 0.15 ? null : near(before);
    const couple: CoupleFixture = { id: 1000 + couples.length, partners: [first, second === first ? null : second], children: [] };
    couples.push(couple);
    return couple;
  };
  for (let index = 2; index < count; index++) {
    if (random() < 0.85) coupleFor(index).children!.push(ids[index]!);
    if (random() < 0.12) {
      const adoptive = coupleFor(index);
      if (!adoptive.children!.includes(ids[index]!)) adoptive.children!.push(ids[index]!);
    }
  }
  if (loop && count > 4) couples.push({ id: 999, partners: [ids[count - 1]!, null], children: [ids[Math.floor(count / 3)]!] });
  return snapshotOf(people, couples.sort(() => random() - 0.5));
}

describe("lowest shared ancestors", () => {
  it("agree with the plain definition on hundreds of random families, from several roots", () => {
    let compared = 0;
    let throughBothParents = 0;
    for (let seed = 1; seed <= 300; seed++) {
      const dataset = datasetOf(randomFamily(seed, seed % 10 === 0));
      const ids = [...dataset.people.keys()];
      for (const rootId of [ids[0]!, ids[Math.floor(ids.length / 2)]!, ids.at(-1)!]) {
        const found = lowestSharedWith(dataset, rootId);
        expect(found.size).toBe(ids.length);
        for (const id of ids) {
          const expected = plainLowestShared(dataset, id, rootId);
          expect(found.get(id), `family ${seed}, person ${id}, root ${rootId}`).toEqual(expected);
          compared++;
          const parents = dataset.people.get(id)!.parents;
          if (expected.length > 1 && parents.filter((parent) => plainLowestShared(dataset, parent.id, rootId).length > 0).length > 1) throughBothParents++;
        }
      }
    }
    // The families must reach the case where a person's shared ancestors come from more than one parent.
    expect(compared).toBeGreaterThan(10_000);
    expect(throughBothParents).toBeGreaterThan(500);
  });

  // Persons 1 … 9 with their parents; the root is 1.
  it.each([
    {
      name: "a relative through two lines at different depths keeps both nearest ancestors",
      // 5 is the root's father and the great-grandfather of 4 through 7 and 8; 4's mother 6 is the root's sister.
      parents: { 1: [5, 9], 6: [5, 9], 7: [5], 8: [7], 2: [8], 4: [2, 6] },
      person: 4,
      lowest: [
        { id: 5, down: 2 },
        { id: 9, down: 2 },
      ],
    },
    {
      name: "a nearer shared ancestor hides one further up on another line",
      // 4's father 2 is the root's brother (parents 5, 9); 4's mother 3 is a daughter of 5 alone.
      parents: { 1: [5, 9], 2: [5, 9], 3: [5], 4: [2, 3] },
      person: 4,
      lowest: [
        { id: 5, down: 2 },
        { id: 9, down: 2 },
      ],
    },
    {
      name: "the root's own descendant has the root as its one lowest shared ancestor",
      parents: { 2: [1, 9], 3: [2], 4: [3, 1] },
      person: 4,
      lowest: [{ id: 1, down: 1 }],
    },
    {
      name: "an ancestor of the root met on two lines is its own lowest shared ancestor",
      parents: { 1: [2, 3], 2: [4], 3: [4], 4: [5, 6] },
      person: 4,
      lowest: [{ id: 4, down: 0 }],
    },
    {
      name: "persons in a loop of parent links (a data error) share nothing lowest inside the loop",
      parents: { 1: [2], 2: [3], 3: [2], 4: [3] },
      person: 4,
      lowest: [],
    },
  ])("$name", ({ parents, person, lowest }) => {
    const ids = [1, 2, 3, 4, 5, 6, 7, 8, 9];
    const couples = Object.entries(parents).map(([child, pair], index) => ({
      id: 100 + index,
      partners: [pair[0]!, pair[1] ?? null] as [number, number | null],
      children: [Number(child)],
    }));
    const dataset = datasetOf(snapshotOf(ids.map((id) => ({ id })), couples));
    expect(lowestSharedWith(dataset, 1).get(person)).toEqual(lowest);
    expect(plainLowestShared(dataset, person, 1)).toEqual(lowest);
  });
});
