import { describe, expect, it } from "vitest";
import type { NameOptions } from "../../../../src/persons/indexLabels";
import { keyedRow, labelSortedRows, rowsOfPerson, selectedRow, steppedRow, type IndexRow } from "../../../../src/people/index/indexRows";
import type { PersonSummary } from "../../../../src/persons/personTypes";
import { partsOf } from "../fixtures";

const options = (change: Partial<NameOptions> = {}): NameOptions => ({
  familyFirst: true,
  uppercaseSurnames: false,
  useTitles: false,
  marriedNames: false,
  akaAfterMiddle: false,
  ...change,
});

const person = (id: number, display_name: string): PersonSummary => ({ id, display_name, sex: "Unknown" });

// William has a nickname and two further names; Anna married a Holm; Ola has no further names.
const william = partsOf(1, {
  given: "William",
  surname: "Stuart",
  nickname: "Bill",
  title: "King",
  alternates: [
    { given: "Guillaume", surname: "Stuart" },
    { given: "William", surname: "Orange" },
  ],
});
const anna = partsOf(2, { sex: "F", given: "Anna", surname: "Berg", married_surname: "Holm" });
const ola = partsOf(3, { given: "Ola", surname: "Lund" });
const persons = [person(2, "Anna Berg"), person(3, "Ola Lund"), person(1, "William Stuart")];
const parts = new Map([william, anna, ola].map((entry) => [entry.id, entry]));
const labels = (rows: readonly IndexRow[]) => rows.map((row) => row.label);

describe("People index rows", () => {
  it("gives a person with a nickname and two further names up to four rows, all of that person, only with AKA entries on", () => {
    expect(labels(rowsOfPerson(persons[2]!, william, options(), false))).toEqual(["Stuart, William"]);
    const rows = rowsOfPerson(persons[2]!, william, options({ useTitles: true }), true);
    // The further entries are labelled without extras: no title.
    expect(labels(rows)).toEqual(["Stuart, King William", "Stuart, Guillaume (AKA)", "Orange, William (AKA)", "Stuart, Bill (AKA)"]);
    expect(rows.map((row) => [row.person.id, row.aka])).toEqual([
      [1, false],
      [1, true],
      [1, true],
      [1, true],
    ]);
    expect(labels(rowsOfPerson(persons[2]!, william, options({ familyFirst: false, uppercaseSurnames: true }), true))).toEqual([
      "William STUART",
      "Guillaume STUART (AKA)",
      "William ORANGE (AKA)",
      "Bill STUART (AKA)",
    ]);
  });

  it("adds no entry for a label the person already has, and takes the AKA fact when there is no nickname", () => {
    const repeated = partsOf(4, {
      given: "Eva",
      surname: "Berg",
      aka_fact: "Evi",
      alternates: [
        { given: "Eva", surname: "Berg" },
        { given: "Evi", surname: "Berg" },
        { given: null, surname: "Lind" },
      ],
    });
    expect(labels(rowsOfPerson(person(4, "Eva Berg"), repeated, options(), true))).toEqual(["Berg, Eva", "Berg, Evi (AKA)", "Lind (AKA)"]);
    // Without name parts a person has its one plain row.
    expect(labels(rowsOfPerson(person(4, "Eva Berg"), undefined, options(), true))).toEqual(["Eva Berg"]);
  });

  it("sorts the whole list by label, without regard to case or accents, then by person id", () => {
    // Married names on: Anna moves from the Bergs to the Holms.
    expect(labels(labelSortedRows(persons, (id) => parts.get(id), options({ marriedNames: true }), false))).toEqual([
      "Holm, Anna (born Berg)",
      "Lund, Ola",
      "Stuart, William",
    ]);
    expect(labels(labelSortedRows(persons, (id) => parts.get(id), options({ marriedNames: true }), true))).toEqual([
      "Holm, Anna (born Berg)",
      "Lund, Ola",
      "Orange, William (AKA)",
      "Stuart, Bill (AKA)",
      "Stuart, Guillaume (AKA)",
      "Stuart, William",
    ]);
    const alike = [person(9, "émile Ånd"), person(5, "Emile and"), person(7, "Adam Zed")];
    const sorted = labelSortedRows(alike, () => undefined, options(), true);
    expect(sorted.map((row) => row.person.id)).toEqual([7, 5, 9]);
  });

  it("maps the selected person to a row and steps through rows, not persons, wrapping around", () => {
    const rows = labelSortedRows(persons, (id) => parts.get(id), options({ marriedNames: true }), true);
    const own = labels(rows).indexOf("Stuart, William");
    // Selected from elsewhere, William's own row shows the selection, not an AKA row before it.
    expect(selectedRow(rows, null, 1)).toBe(own);
    // A chosen AKA row keeps it while it is still William's selection.
    expect(selectedRow(rows, { index: 2, id: 1 }, 1)).toBe(2);
    expect(selectedRow(rows, { index: 2, id: 1 }, 3)).toBe(1);
    expect(selectedRow(rows, { index: 40, id: 1 }, 1)).toBe(own);
    expect(selectedRow(rows, null, null)).toBe(-1);
    expect(selectedRow(rows, null, 99)).toBe(-1);
    // From "Orange, William (AKA)" the next row is another of William's.
    expect(rows[steppedRow(rows.length, 2, 1)]!.label).toBe("Stuart, Bill (AKA)");
    expect(steppedRow(rows.length, rows.length - 1, 1)).toBe(0);
    expect(steppedRow(rows.length, 0, -1)).toBe(rows.length - 1);
    expect(steppedRow(rows.length, 3, 0)).toBe(0);
    expect(steppedRow(rows.length, -1, 1)).toBe(0);
    expect(steppedRow(0, 0, 1)).toBe(-1);
  });
});

describe("keyedRow", () => {
  it.each([
    // key, from, count, page rows, row
    ["ArrowDown", 3, 10, 4, 4],
    ["ArrowDown", 9, 10, 4, 9],
    ["ArrowDown", -1, 10, 4, 0],
    ["ArrowUp", 3, 10, 4, 2],
    ["ArrowUp", 0, 10, 4, 0],
    ["ArrowUp", -1, 10, 4, 0],
    ["Home", 7, 10, 4, 0],
    ["End", 2, 10, 4, 9],
    ["PageDown", 3, 10, 4, 7],
    ["PageDown", 8, 10, 4, 9],
    ["PageDown", -1, 10, 4, 4],
    ["PageUp", 6, 10, 4, 2],
    ["PageUp", 2, 10, 4, 0],
    // A row past a list that became shorter counts as its last row.
    ["ArrowUp", 20, 10, 4, 8],
  ])("%s from %i of %i rows (%i a page) goes to %i", (key, from, count, page, row) => {
    expect(keyedRow(key, from, count, page)).toBe(row);
  });

  it("leaves other keys and empty lists alone", () => {
    expect(keyedRow("a", 0, 10, 4)).toBeNull();
    expect(keyedRow("Enter", 0, 10, 4)).toBeNull();
    expect(keyedRow("ArrowDown", -1, 0, 4)).toBeNull();
  });
});
