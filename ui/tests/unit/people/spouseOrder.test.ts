import { describe, expect, it } from "vitest";
import { marriageCell, sameOrder, sortByMarriage } from "../../../src/people/spouseOrder";

const row = (id: number, sort: string | null) => ({ relationship_id: id, spouse_id: id, name: `S${id}`, marriage_sort: sort });

describe("spouse order", () => {
  it("sorts keyed couples by key before unkeyed ones, keeping ties in place", () => {
    const rows = [row(1, null), row(2, "1890"), row(3, "1870"), row(4, null), row(5, "1870")];
    expect(sortByMarriage(rows).map((r) => r.relationship_id)).toEqual([3, 5, 2, 1, 4]);
    expect(sameOrder(rows, sortByMarriage(rows))).toBe(false);
    expect(sameOrder(sortByMarriage(rows), sortByMarriage(sortByMarriage(rows)))).toBe(true);
  });

  it("writes the marriage cell, empty without date and place", () => {
    expect(marriageCell({ ...row(1, null), marriage_date: "1 MAY 1890", marriage_place: "Oakford" }, (t) => t)).toBe("1 MAY 1890 in Oakford");
    expect(marriageCell(row(1, null), (t) => t)).toBe("");
  });
});
