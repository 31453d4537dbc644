import { describe, expect, it } from "vitest";
import { quickAge, type EditedPerson } from "../../../src/editors/person/editedPerson";
import { yearOf } from "../../../src/kit/dates";

const person = (birth: string | null, death: string | null): EditedPerson => ({
  id: 1,
  sex: "M",
  names: [],
  facts: [
    ...(birth === null ? [] : [{ id: 1, tag: "BIRT", date_raw: birth, preferred: true }]),
    ...(death === null ? [] : [{ id: 2, tag: "DEAT", date_raw: death, preferred: true }]),
  ] as EditedPerson["facts"],
  parents: [],
  spouses: [],
  children: [],
});

describe("the age beside the sex", () => {
  it.each([
    ["1798", "1870", "72"],
    ["4 DEC 1798", null, ""],
    ["1950", null, "76"],
    ["ABT 1798", "1870", "Abt. 72"],
    ["1798", "EST 1870", "Abt. 72"],
    ["@#DJULIAN@ ABT 1798", "1870", "Abt. 72"],
    // A bound or a range gives no age at all.
    ["ABT 1798", "BEF 1870", ""],
    ["BET 1790 AND 1800", "1870", ""],
    ["1798", "AFT 1870", ""],
    ["AFT 1950", null, ""],
    ["(Christmas 1825)", "1870", "Abt. 45"],
  ])("born %s, died %s: %j", (birth, death, age) => {
    expect(quickAge(person(birth, death), 2026, yearOf)).toBe(age);
  });
});
