import { describe, expect, it } from "vitest";
import { latestYearOf, personVisibility, presumedLiving, visibleIds, visibleLinks } from "../../../src/reports/livingRule";

describe("latestYearOf", () => {
  it.each([
    ["1930", 1930],
    ["abt 1930", 1930],
    ["ABOUT 1930", 1930],
    ["C. 1930", 1930],
    ["BEF 1900", 1900],
    ["BEF. 1900", 1900],
    ["TO 1910", 1910],
    ["AFT 1950", null],
    ["FROM 1900 TO ABT 1910", 1910],
    ["FROM 1900", null],
    ["BET 1900 AND 1905", 1905],
    ["EST BET 1870 AND 1880", 1880],
    ["INT BET 1870 AND 1880", null],
    ["1870 – 1880", 1880],
    ["1870-1880", 1880],
    ["CAL BEF 1900", null],
    ["INT 1900 (as stated in the will)", 1900],
    ["INT 1900 (nested (bad))", null],
    ["1900 (guess)", null],
    ["12 MAR 1870", 1870],
    ["12 MARCH 1870", 1870],
    ["MAR 1870", 1870],
    ["SMARCH 1870", null],
    ["1752/53", 1753],
    ["1752/55", null],
    ["1799/800", 1800],
    ["1799/00", 1800],
    ["30 FEB 1900", null],
    ["29 FEB 1900", null],
    ["@#DJULIAN@ 29 FEB 1900", 1900],
    ["@#DGREGORIAN@ 29 FEB 2000", 2000],
    ["@#DHEBREW@ 5660", null],
    ["13/05/1900", 1900],
    ["05/13/1900", 1900],
    ["31/31/1900", null],
    ["99", null],
    ["", null],
  ])("%j reads %j", (text, year) => {
    expect(latestYearOf(text)).toBe(year);
  });
});

describe("presumedLiving and visibility", () => {
  const born = (date: string, tag = "BIRT") => ({ tag, date_raw: date });

  it.each([
    ["a death without dates", [{ tag: "DEAT" }], false],
    ["a burial", [born("1990"), { tag: "BURI", date_raw: "" }], false],
    ["born about 1930", [born("ABT 1930")], true],
    ["born before 1900", [born("BEF 1900")], false],
    ["born after 1950", [born("AFT 1950")], true],
    ["born exactly a hundred years ago", [born("1926")], false],
    ["the earliest birth-type year counts", [born("1990"), born("1920", "CHR")], false],
    ["no facts", [], true],
    ["a display date only", [{ tag: "BIRT", date: { display: "1850" } }], false],
  ])("%s", (_title, facts, living) => {
    expect(presumedLiving(facts, 2026)).toBe(living);
  });

  it("hides private persons, drops private facts and masks the living", () => {
    const person = { private: false, facts: [{ tag: "BIRT", date_raw: "1950" }, { tag: "DEAT", date_raw: "2000", private: true }] };
    const shown = personVisibility(person, { includePrivate: true, privatizeLiving: true }, 2026);
    expect([shown.hidden, shown.facts.length, shown.masked]).toEqual([false, 2, false]);
    // Without private data the death is not shown, so the person reads as living.
    const cautious = personVisibility(person, { includePrivate: false, privatizeLiving: true }, 2026);
    expect([cautious.hidden, cautious.facts.length, cautious.masked]).toEqual([false, 1, true]);
    const hidden = personVisibility({ ...person, private: true }, { includePrivate: false, privatizeLiving: false }, 2026);
    expect([hidden.hidden, hidden.masked]).toEqual([true, true]);
  });

  it("keeps visible items and links", () => {
    const items = [{ id: 1 }, { id: 2, private: true }];
    expect([visibleIds(items, false), visibleIds(items, true)]).toEqual([[1], [1, 2]]);
    const links = [{ relationship_id: 5 }, { relationship_id: 6 }, { relationship_id: 5, private: true }];
    expect(visibleLinks(links, new Set([5]), false)).toEqual([{ relationship_id: 5 }]);
  });
});
