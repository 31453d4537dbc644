// Seating the separate families of an extended family chart beside the
// families they join.
import { describe, expect, it } from "vitest";
import type { FamilyGroup } from "../../../src/charts/layouts/descendantFamilies";
import { joinFamilies } from "../../../src/charts/layouts/joinedFamilies";

const family = (row: number, ids: number[], kids: FamilyGroup[] = []): FamilyGroup => ({
  row,
  members: ids.map((id) => ({ id, couple: null })),
  groups: kids.length > 0 ? [{ from: 0, kids }] : [],
  extras: [],
  stacked: false,
});
const tops = (families: FamilyGroup[]) => families.map((top) => top.members[0]!.id);
const noParents = () => [];

describe("families seated beside the families they join", () => {
  it("seats a family beside the branch of an earlier family on the side of the person they share", () => {
    // Top couple 1+2 with children 3 (married to 4) and 5 (married to 6); 4's parents 7+8 and 6's parents 9+10
    // stand apart, each with its child again, and 11 shares no one.
    const first = family(-1, [1, 2], [family(0, [3, 4]), family(0, [5, 6])]);
    const stranger = family(-1, [11]);
    const fours = family(-1, [7, 8], [family(0, [4])]);
    const sixes = family(-1, [9, 10], [family(0, [6])]);
    expect(tops(joinFamilies([first, stranger, fours, sixes], noParents))).toEqual([7, 1, 9, 11]);
  });

  it("seats a family topped lower down after the child's family it joins, and keeps the forest's order otherwise", () => {
    // 4 (row 1) married 3's son 12; 4's father 20 heads a family of his own one row lower.
    const son = family(1, [12, 4]);
    const threes = family(0, [3, 13], [son]);
    const first = family(-1, [1, 2], [threes, family(0, [5])]);
    const fathers = family(0, [20], [family(1, [4])]);
    const stranger = family(-1, [30]);
    expect(tops(joinFamilies([first, stranger, fathers], noParents))).toEqual([1, 30]);
    expect(threes.extras).toEqual([fathers]);
  });

  it("seats a family joining a child's left side after the elder sibling, just left of that child", () => {
    // 8 married 5's eldest son 7; 8's father 20 heads a family one row lower. 3 is 5's elder brother.
    const elder = family(0, [3]);
    const fives = family(0, [5, 6], [family(1, [7, 8]), family(1, [9])]);
    const first = family(-1, [1, 2], [elder, fives]);
    const fathers = family(0, [20], [family(1, [8])]);
    expect(tops(joinFamilies([first, fathers], noParents))).toEqual([1]);
    expect([elder.extras, fives.extras]).toEqual([[fathers], []]);
  });

  it("seats a child the row limit kept from the parents' family beside that family", () => {
    // 12 is drawn in the last row with his wife; their son 40 stands alone in the same row.
    const son = family(2, [12, 4]);
    const first = family(1, [1], [son]);
    const alone = family(2, [40]);
    expect(tops(joinFamilies([first, alone], (id) => (id === 40 ? [12, 4] : [])))).toEqual([1]);
    expect(son.extras).toEqual([alone]);
  });

  it("keeps a moved family's own extras next to it", () => {
    const child = family(0, [3, 4]);
    const first = family(-1, [1, 2], [child]);
    const fours = family(0, [50, 4]);
    const other = family(0, [50, 51]);
    fours.extras.push(other);
    expect(tops(joinFamilies([first, fours], noParents))).toEqual([1]);
    expect(child.extras).toEqual([fours, other]);
    expect(fours.extras).toEqual([]);
  });
});
