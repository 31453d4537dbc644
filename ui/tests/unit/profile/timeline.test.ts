import { describe, expect, it } from "vitest";
import { ageAt, countLine, filterEvents, timelineEvents, trackPosition } from "../../../src/profile/timeline";

const fact = (id: number, tag: string, display: string | null, extra: Record<string, unknown> = {}) => ({ id, tag, name: tag === "BIRT" ? "Birth" : tag, date: display === null ? null : { display }, ...extra });

describe("the person timeline", () => {
  it("orders dated facts and historical events, leaves out undated facts, and marks ranges", () => {
    const events = timelineEvents(
      [fact(1, "DEAT", "26 Oct 1944"), fact(2, "BIRT", "14 Apr 1857"), fact(3, "OCCU", null), fact(4, "RESI", "BET 1860 AND 1870", { place: "Osborne" })],
      [{ id: 9, name: "American Civil War", start_year: 1861, end_year: 1865, place: "United States" }, { id: 8, name: "Telephone patented", start_year: 1876 }],
    );
    expect(events.map((event) => [event.id, event.tag, event.year, event.range])).toEqual([
      [2, "BIRT", 1857, false],
      [4, "RESI", 1860, true],
      [-1, "HIST", 1861, true],
      [-2, "HIST", 1876, false],
      [1, "DEAT", 1944, false],
    ]);
    expect(events[2]!.display).toBe("1861–1865");
    expect(filterEvents(events, "  birth ").map((event) => event.id)).toEqual([2]);
    expect(filterEvents(events, "hist").map((event) => event.id)).toEqual([-1, -2]);
    expect(filterEvents(events, "war").map((event) => event.id)).toEqual([-1]);
  });

  it.each([
    { birth: "14 Apr 1857", event: "26 Oct 1944", age: "87" },
    { birth: "14 Apr 1857", event: "13 Apr 1944", age: "86" },
    { birth: "14 Apr 1857", event: "14 Apr 1944", age: "87" },
    { birth: "14 Apr 1857", event: "ABT 1900", age: "about 43" },
    { birth: "1857", event: "26 Oct 1944", age: "about 87" },
    { birth: "14 Apr 1857", event: "1 Jan 1850", age: "" },
    { birth: null, event: "1 Jan 1850", age: "" },
    { birth: "14 Apr 1857", event: "", age: "" },
  ])("gives the age at $event for a birth on $birth as “$age”", ({ birth, event, age }) => {
    expect(ageAt(birth, event)).toBe(age);
  });

  it("counts the shown events and spans the person's own years", () => {
    const events = timelineEvents([fact(1, "BIRT", "1857"), fact(2, "DEAT", "1944")], [{ id: 1, name: "War", start_year: 1914, end_year: 1918 }]);
    expect(countLine(events, events)).toBe("3 events · 1857–1944");
    expect(countLine(events.slice(0, 1), events.slice(0, 1))).toBe("1 event · 1857");
    expect(countLine(events.slice(1, 2), [])).toBe("1 event");
    expect([trackPosition(1857, 1857, 1944), trackPosition(1944, 1857, 1944), trackPosition(1900, 1900, 1900)]).toEqual([0, 100, 50]);
  });
});
