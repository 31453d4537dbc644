import { describe, expect, it } from "vitest";
import {
  ageAtEvent,
  compareReportDates,
  dateAndPlace,
  dateSortKey,
  parseReportDate,
  reportLifeSpan,
  yearsBetween,
  shortPlace,
} from "../../../src/reports/reportDates";

const parsed = (text: string) => parseReportDate(text)!;

describe("report dates", () => {
  it.each([
    ["12 MAR 1870", 18700312],
    ["abt 1870", 18700000],
    ["Mar 1870", 18700300],
    ["BET 1 JAN 1870 AND 1880", 18700101],
    ["", Number.MAX_SAFE_INTEGER],
    ["unknown", Number.MAX_SAFE_INTEGER],
  ])("sorts %j by the key %d", (text, key) => expect(dateSortKey(text)).toBe(key));

  it.each([
    ["12 mar 1870", { year: 1870, yearText: "1870", month: 3, day: 12, approximate: false }],
    ["March  1870", { year: 1870, yearText: "1870", month: 3, day: null, approximate: false }],
    ["Sep. 1870", { year: 1870, yearText: "1870", month: 9, day: null, approximate: false }],
    ["1 FEB 1750/51", { year: 1751, yearText: "1750/51", month: 2, day: 1, approximate: false }],
    ["29 FEB 1901", { year: 1901, yearText: "1901", month: 2, day: 29, approximate: false }],
    ["30 FEB 1901", { year: 1901, yearText: "1901", month: null, day: null, approximate: true }],
    ["ABT 1870", { year: 1870, yearText: "1870", month: null, day: null, approximate: true }],
    ["1 FEB 1750/53", { year: 1750, yearText: "1750/53", month: null, day: null, approximate: true }],
  ])("reads %j", (text, expected) => expect(parseReportDate(text)).toEqual(expected));

  it("reads nothing from a text without a year", () => expect(parseReportDate("sometime")).toBeNull());

  it.each([
    ["1870", "1871", -1],
    ["ABT 1870", "12 MAR 1870", 0],
    ["MAR 1870", "12 MAR 1870", 0],
    ["MAR 1870", "APR 1870", -1],
    ["12 MAR 1870", "10 MAR 1870", 2],
  ])("compares %j with %j", (a, b, sign) => expect(Math.sign(compareReportDates(parsed(a), parsed(b)))).toBe(Math.sign(sign)));

  it.each([
    ["12 MAR 1870", "11 MAR 1900", "age 29"],
    ["12 MAR 1870", "12 MAR 1900", "age 30"],
    ["ABT 1870", "12 MAR 1900", "age ~30"],
    ["12 MAR 1900", "1870", ""],
  ])("gives the age from %j to %j", (birth, event, age) => expect(ageAtEvent(parsed(birth), parsed(event))).toBe(age));

  it.each([
    [{ birth: "12 Mar 1850", death: "1910" }, "(1850–1910)"],
    [{ birth: "Abt. 1850", death: "Bet. 1900–1905" }, "(abt. 1850 – bet. 1900–1905)"],
    [{ birth: "abt 1850", death: "between 1900 and 1905" }, "(abt. 1850 – bet. 1900–1905)"],
    [{ birth: "from 1850 to 1852", death: null }, "(1850–1852 – )"],
    [{ birth: "bef 1850", death: "" }, "(bef. 1850–)"],
    [{ birth: null, death: "1910" }, "(–1910)"],
    [{ birth: null, death: null }, ""],
    [{ birth: "1850", death: "1910", masked: true }, ""],
    // The qualifiers of a date in a calendar of the same years, wherever its escape or name stands.
    [{ birth: "@#DJULIAN@ ABT 1750", death: "@#DJULIAN@ BET 1800 AND 1805" }, "(abt. 1750 – bet. 1800–1805)"],
    [{ birth: "ABT @#DJULIAN@ 1750", death: "BEF JULIAN 1810" }, "(abt. 1750 – bef. 1810)"],
    [{ birth: "@#DGREGORIAN@ EST 1750", death: "GREGORIAN AFT 1810" }, "(est. 1750 – aft. 1810)"],
    // Another reckoning's years are none of the span's.
    [{ birth: "@#DHEBREW@ ABT 5510", death: "1810" }, "(–1810)"],
  ])("writes the life span of %j as %j", (person, span) => expect(reportLifeSpan(person)).toBe(span));

  it("writes places and dates briefly", () => {
    expect(dateAndPlace("1870", "Leeds")).toBe("1870 in Leeds");
    expect(dateAndPlace("", "Leeds")).toBe("in Leeds");
    expect(dateAndPlace("1870", null)).toBe("1870");
    expect(shortPlace("Leeds, Yorkshire")).toBe("Leeds, Yorkshire");
    expect(shortPlace("Leeds, West Riding, Yorkshire, England")).toBe("Leeds, England");
  });
});

describe("dates before Christ", () => {
  it("reads the era, so that antiquity sorts, compares and ages in time order", () => {
    const birth = parseReportDate("12 JUL 100 B.C.")!;
    const death = parseReportDate("15 MAR 44 B.C.")!;
    expect([birth.year, birth.yearText, birth.month, birth.day]).toEqual([-100, "100 B.C.", 7, 12]);
    expect(compareReportDates(birth, death)).toBeLessThan(0);
    expect(yearsBetween(birth, death)).toBe(55);
    expect(yearsBetween(parseReportDate("10 B.C.")!, parseReportDate("ABT 100")!)).toBe(109);
    expect(parseReportDate("ABT 1996 BCE")).toMatchObject({ year: -1996, yearText: "1996 B.C.", approximate: true });
    const keys = ["1 JAN 1850", "44 B.C.", "MAR 44 B.C.", "1996 B.C.", "100"].map((text) => [text, dateSortKey(text)] as const);
    expect([...keys].sort((a, b) => a[1] - b[1]).map(([text]) => text)).toEqual(["1996 B.C.", "44 B.C.", "MAR 44 B.C.", "100", "1 JAN 1850"]);
  });

  it("shows the era in a report's life span", () => {
    expect(reportLifeSpan({ birth: "ABT 100 B.C.", death: "15 MAR 44 B.C." })).toBe("(abt. 100 B.C. – 44 B.C.)");
  });
});
