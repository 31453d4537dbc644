import { describe, expect, it } from "vitest";
import { DEFAULT_WARNING_LIMITS, dateWarnings, unlikelyWarningsOn, warningSubject, type WarningPerson } from "../../../src/editors/dateWarnings";

const summary = (name: string, sex: string, birth?: string, death?: string) => ({ id: 0, display_name: name, sex, birth, death });
const fact = (id: number, tag: string, date: string, preferred = false) => ({ id, tag, date_raw: date, preferred });

// Born 1900, died 1970; mother Ann 1875–1898, father Tom 1800–1902; children
// Cal (1890) and an unnamed child (1990); an adopted child born 1980.
const person: WarningPerson = {
  sex: "Male",
  facts: [fact(1, "BIRT", "1900"), fact(2, "DEAT", "1970")],
  parents: [
    { person: summary("Ann", "Female", "1875", "1898"), nature: "birth" },
    { person: summary("Tom", "Male", "1800", "1902") },
    { person: summary("Step", "Male", "1899"), nature: "step" },
  ],
  children: [
    { person: summary("Cal", "Male", "1890") },
    { person: summary("", "Female", "1910") },
    { person: summary("Ado", "Female", "1980"), nature: "adopted" },
  ],
};
const spouse = summary("Eve", "Female", "1930", "1940");
const warn = (tag: string, dateText: string, extra: object = {}) =>
  dateWarnings({ tag, dateText, person, spouse, factId: tag === "BIRT" ? 1 : tag === "DEAT" ? 2 : 99, currentYear: 2026, ...extra });

describe("date warnings", () => {
  it.each([
    ["any", "EVEN", "2030", "The date is in the future."],
    ["BIRT after death", "BIRT", "1980", "The birth date occurs after the death date."],
    ["BIRT age over the limit", "BIRT", "1840", "The age at death is greater than 120."],
    ["BIRT before the parent's birth", "BIRT", "1870", "The birth date occurred before his/her mother (Ann) was born."],
    ["BIRT parent too young", "BIRT", "1886", "The birth date occurred before his/her mother (Ann) was 13."],
    ["BIRT mother too old", "BIRT", "1940", "The birth date occurred after his/her mother (Ann) was 60."],
    ["BIRT father too old", "BIRT", "1900", "The birth date occurred after his/her father (Tom) was 80."],
    ["BIRT after the mother died", "BIRT", "1899", "The birth date occurred after his/her mother (Ann) died."],
    ["BIRT over a year after the father died", "BIRT", "1904", "The birth date occurred more than one year after his/her father (Tom) died."],
    ["BIRT after a child", "BIRT", "1895", "Cal was born before this person."],
    ["BIRT child born young", "BIRT", "1900", "A child was born before this person was 13."],
    ["DEAT before birth", "DEAT", "1899", "The death date occurs before the birth date."],
    ["DEAT age over the limit", "DEAT", "2021", "The age at death is greater than 120."],
    ["DEAT before a birth child", "DEAT", "1908", "A child was born after this person died."],
    ["MARR young", "MARR", "1910", "Individual was married before the age of 13."],
    ["MARR after death", "MARR", "1975", "The marriage occurred after the death date."],
    ["MARR spouse young", "MARR", "1935", "Individual married a spouse who wasn't yet 13."],
    ["MARR after the spouse died", "MARR", "1945", "The marriage occurred after the spouse's death."],
    ["BURI before death", "BURI", "1960", "The burial date occurred before his/her death."],
    ["other before birth", "RESI", "1890", "The date occurred before individual's birth date."],
  ])("%s", (_title, tag, date, message) => {
    expect(warn(tag, date)).toContain(message);
  });

  it("gives nothing for a date without a year, or for a likely date", () => {
    expect(warn("BIRT", "ABT")).toEqual([]);
    expect(warn("RESI", "1950")).toEqual([]);
  });

  it("warns a birth 12 years after the mother's with the minimum parent age 13", () => {
    const child: WarningPerson = { sex: "Female", facts: [], parents: [{ person: summary("Jane", "Female", "1900") }] };
    expect(dateWarnings({ tag: "BIRT", dateText: "12 MAR 1912", person: child, currentYear: 2026 })).toEqual([
      "The birth date occurred before his/her mother (Jane) was 13.",
    ]);
  });

  it("leaves a mother one year after her death and a father's child within a year alone", () => {
    const mother = { ...person, sex: "Female" };
    expect(warn("DEAT", "1910", { person: mother })).toEqual([]);
    expect(warn("DEAT", "1909")).toEqual([]);
    expect(warn("DEAT", "1909", { person: mother })).toEqual(["A child was born after this person died."]);
  });

  it("lists unlikely before related warnings, each once, as the switches allow", () => {
    const both = warn("BIRT", "1980");
    expect(both.indexOf("The birth date occurs after the death date.")).toBeLessThan(both.indexOf("The birth date occurred after his/her mother (Ann) died."));
    const onlyRelated = warn("BIRT", "1980", { limits: { ...DEFAULT_WARNING_LIMITS, unlikely: false } });
    expect(onlyRelated).not.toContain("The birth date occurs after the death date.");
    expect(warn("BIRT", "1980", { limits: { ...DEFAULT_WARNING_LIMITS, nonCritical: false } })).toEqual([
      "The birth date occurs after the death date.",
    ]);
    expect(new Set(both).size).toBe(both.length);
  });

  it("reads the switches and writes the dialog's subject", () => {
    localStorage.setItem("quorvel-date-warnings", "off");
    expect(unlikelyWarningsOn(true)).toBe(false);
    localStorage.removeItem("quorvel-date-warnings");
    expect([unlikelyWarningsOn(true), unlikelyWarningsOn(false)]).toEqual([true, false]);
    expect(warningSubject("John Smith", "Eve", "MARR", "", " 1935 ")).toBe("John Smith and Eve — Marriage: 1935");
    expect(warningSubject("John Smith", "Eve", "CREM", null, "1970")).toBe("John Smith — Cremation: 1970");
  });
});
