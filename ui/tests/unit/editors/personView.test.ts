// The person view's pure readings: the timeline's ages and count line, the
// citation button's title, and the manual fact an automatic reference
// number becomes.
import { describe, expect, it } from "vitest";
import { citationButtonTitle } from "../../../src/editors/citations/CitationButton";
import { manualReferenceInput } from "../../../src/editors/facts/FactEditorPanel";
import { referenceOf } from "../../../src/editors/person/ClassicPersonView";
import type { EditedPerson } from "../../../src/editors/person/editedPerson";
import { ageAt, countLine, timelineEvents, trackPosition } from "../../../src/editors/person/timelineEvents";

describe("the person timeline", () => {
  it.each([
    ["exact years, birthday not yet reached", "12 Mar 1870", "4 Feb 1900", "29"],
    ["exact years on the birthday", "12 Mar 1870", "12 Mar 1900", "30"],
    ["about, when a date is not a full date", "ABT 1870", "12 Mar 1900", "about 30"],
    ["nothing for an event before the birth", "12 Mar 1870", "1869", ""],
    ["nothing without a birth", null, "1900", ""],
  ])("age: %s", (_, birth, event, age) => {
    expect(ageAt(birth, event)).toBe(age);
  });

  it("orders dated facts, drops undated ones, marks ranges and counts the span", () => {
    const events = timelineEvents([
      { id: 1, tag: "DEAT", name: "Death", date_raw: "1890" },
      { id: 2, tag: "OCCU", name: "Occupation", date_raw: "" },
      { id: 3, tag: "RESI", name: "Residence", date_raw: "BET 1880 AND 1885" },
      { id: 4, tag: "BIRT", name: "Birth", date: { display: "12 Mar 1820" } },
    ]);
    expect(events.map((event) => [event.id, event.range])).toEqual([
      [4, false],
      [3, true],
      [1, false],
    ]);
    expect(countLine(2, events)).toBe("2 events · 1820–1890");
    expect(countLine(1, events.slice(0, 1))).toBe("1 event · 1820");
    expect(trackPosition(1855, 1820, 1890)).toBe(50);
    expect(trackPosition(1820, 1820, 1820)).toBe(50);
  });
});

describe("citations and reference numbers in the person view", () => {
  it("asks for the fact before a citation and counts attached ones", () => {
    expect(citationButtonTitle(null, "Burial", 0)).toBe("Enter the Burial fact before adding a source citation");
    expect(citationButtonTitle({ kind: "fact", id: 3 }, "Burial", 0)).toBe("Source citations");
    expect(citationButtonTitle({ kind: "fact", id: 3 }, "Burial", 2)).toBe("Source citations (2 attached)");
  });

  it("turns an automatic number into a manual REFN or REFNU fact of its owner", () => {
    const person = { id: 7, auto_reference: 42, spouses: [] } as unknown as EditedPerson;
    const couples = [{ spouse: { relationship_id: 5 } as EditedPerson["spouses"][number], read: { facts: [], auto_reference: "R5" } }];
    const own = referenceOf("ref", person, couples)!;
    expect(own).toEqual({ label: "Person ID", number: "42", owner: { kind: "person", id: 7 } });
    expect(manualReferenceInput(own)).toMatchObject({ tag: "REFN", description: "42", preferred: false, private: false, date_text: null });
    const couple = referenceOf("rel-ref:5", person, couples)!;
    expect(manualReferenceInput(couple)).toMatchObject({ owner: { kind: "relationship", id: 5 }, tag: "REFNU", description: "R5" });
    expect(referenceOf("name", person, couples)).toBeNull();
    expect(referenceOf("ref", { ...person, auto_reference: null }, couples)).toBeNull();
  });
});
