import { beforeEach, describe, expect, it } from "vitest";
import { bornDiedYears, dateEntryText, dateFormatOptions, formatDate, formatSimpleDate, lifeSpan, monthFirstInput, yearOf, type DateFormatOptions } from "../../../src/kit/dates";
import { getPreference, initPreferences, setPreferences } from "../../../src/prefs/store";
import { clampPreferenceNumber } from "../../../src/prefs/numbers";

beforeEach(() => {
  localStorage.clear();
  initPreferences();
});

const defaults = (): DateFormatOptions => dateFormatOptions();
const withOptions = (changes: Partial<DateFormatOptions>): DateFormatOptions => ({ ...defaults(), ...changes });

describe("the date display", () => {
  it.each<[string, Partial<DateFormatOptions>, string]>([
    // A stored birth of 12 MAR 1920 in the numeric and word forms.
    ["12 MAR 1920", { monthStyle: "03", dayStyle: "05", separator: " " }, "12/03/1920"],
    ["12 MAR 1920", { monthStyle: "03", order: "mdy" }, "Mar 12 1920"],
    ["12 MAR 1920", { monthStyle: "03", inputOrder: "mdy" }, "12 Mar 1920"],
    ["5 MAR 1920", { monthStyle: "3", dayStyle: "5", separator: "." }, "5.3.1920"],
    ["5 MAR 1920", { monthStyle: "03", separator: "-" }, "05-03-1920"],
    ["5 MAR 1920", { dayStyle: "5.", monthStyle: "March" }, "5. March 1920"],
    ["5 MAR 1920", { dayStyle: "05.", separator: "-" }, "05-Mar-1920"],
    ["5 mar 1920", { monthStyle: "MAR", order: "mdy" }, "MAR 05 1920"],
    ["5 MAR 1920", { monthStyle: "MARCH" }, "05 MARCH 1920"],
    ["MAR 1920", { monthStyle: "03" }, "Mar 1920"],
    ["1718/19", {}, "1718/19"],
    ["3 FEB 1718/19", { monthStyle: "03" }, "03 Feb 1718/19"],
    ["44 B.C.", {}, "44 B.C."],
    ["44 B.C.", { ancient: "BCE & CE" }, "44 BCE"],
    ["60", {}, "60 A.D."],
    ["0060", { ancient: "BCE & CE" }, "60 CE"],
    ["1 JAN 60", { monthStyle: "03" }, "01 Jan 60 A.D."],
    ["  1870 ", {}, "1870"],
  ])("shows %s with %j as %s", (stored, options, shown) => {
    expect(formatSimpleDate(stored, withOptions(options))).toBe(shown);
  });

  it.each<[string, Partial<DateFormatOptions>, string]>([
    ["EST BET 1870 AND 1880", {}, "Est. Bet. 1870–1880"],
    ["BET 1870 AND 1880", {}, "Bet. 1870–1880"],
    ["bet 1 jan 1900 and 1910", { labelBetween: "Between" }, "Between 01 Jan 1900–1910"],
    ["ABT BET 1870 AND 1880", { labelAbout: "Circa", labelBetween: "Btw." }, "Circa Btw. 1870–1880"],
    ["FROM 1900 TO 1910", {}, "From 1900 to 1910"],
    ["FROM 1900 TO 1910", { labelAbout: "About", labelBetween: "Between" }, "From 1900 to 1910"],
    ["ABT 1870", { labelAbout: "Ca." }, "Ca. 1870"],
    ["BEF 4 DEC 1920", { labelBefore: "Before" }, "Before 04 Dec 1920"],
    ["AFT 1920", {}, "Aft. 1920"],
    ["CAL 1850", { labelCalculated: undefined }, "Cal. 1850"],
    ["EST 1850", { labelEstimated: "" }, "Est. 1850"],
    ["TO 1910", {}, "To 1910"],
    ["FROM 1900", {}, "From 1900"],
    ["in the spring of the war", {}, "in the spring of the war"],
    // GEDCOM's date phrase is shown without its parentheses, and without a qualifier, as the back end displays it.
    ["(Stillborn)", {}, "Stillborn"],
    ["(Christmas 1825)", {}, "Christmas 1825"],
    ["ABT (family story)", {}, "family story"],
    ["@#DGREGORIAN@ (a (b) c)", {}, "a (b) c"],
    ["(unclosed", {}, "(unclosed"],
    // The default calendar's escape is not shown; the Julian calendar is named in words after the date.
    ["@#DGREGORIAN@ 31 DEC 1997", {}, "31 Dec 1997"],
    ["@#dgregorian@ ABT 1870", { labelAbout: "Ca." }, "Ca. 1870"],
    ["@#DJULIAN@ 1750", {}, "1750 (Julian)"],
    ["@#DJULIAN@ 12 FEB 1750", {}, "12 Feb 1750 (Julian)"],
    ["@#DJULIAN@ 12 Feb 1750/51", {}, "12 Feb 1750/51 (Julian)"],
    ["@#djulian@ ABT BET 1700 AND 1710", {}, "Abt. Bet. 1700–1710 (Julian)"],
    ["@#DJULIAN@ INT 1750 (a letter)", {}, "INT 1750 (a letter) (Julian)"],
    ["@#DJULIAN@", {}, ""],
    ["INT 25 Dec 1825 (Christmas Day)", {}, "INT 25 Dec 1825 (Christmas Day)"],
    ["INT 31 DEC 1997 (12/31/97)", {}, "INT 31 Dec 1997 (12/31/97)"],
    ["INT 5 MAR 1850 (from a letter)", { monthStyle: "March" }, "INT 05 March 1850 (from a letter)"],
    ["INT 1850 (a (b) c)", {}, "INT 1850 (a (b) c)"],
    ["", {}, ""],
  ])("shows %s with %j as %s", (stored, options, shown) => {
    expect(formatDate(stored, withOptions(options))).toBe(shown);
  });

  it.each<[string, Partial<DateFormatOptions>, string]>([
    // GEDCOM 5.5.1 escapes the calendar before the date or each of its parts, 7.0 names it in capitals.
    ["@#DHEBREW@ 1 TSH 5780", {}, "01 Tishrei 5780 (Hebrew)"],
    ["HEBREW 1 TSH 5780", {}, "01 Tishrei 5780 (Hebrew)"],
    ["@#Dhebrew@ ads 5784", {}, "Adar II 5784 (Hebrew)"],
    ["@#DHEBREW@ 5660", {}, "5660 (Hebrew)"],
    ["@#DHEBREW@ 1 5770", {}, "01 5770 (Hebrew)"],
    ["ABT @#DHEBREW@ NSN 5600", {}, "Abt. Nisan 5600 (Hebrew)"],
    ["@#DHEBREW@ BET 5600 AND 5610", {}, "Bet. 5600–5610 (Hebrew)"],
    ["BET HEBREW 5600 AND HEBREW 5610", {}, "Bet. 5600–5610 (Hebrew)"],
    ["@#DFRENCH R@ 1 VEND 12", {}, "01 Vendémiaire 12 (French Republican)"],
    ["FRENCH_R 1 VEND 12", {}, "01 Vendémiaire 12 (French Republican)"],
    ["@#DFRENCH@ 5 COMP 11", {}, "05 jours complémentaires 11 (French Republican)"],
    ["FROM @#DFRENCH R@ 13 BRUM 8 TO @#DFRENCH R@ FRIM 8", {}, "From 13 Brumaire 8 to Frimaire 8 (French Republican)"],
    ["JULIAN 12 FEB 1750", {}, "12 Feb 1750 (Julian)"],
    ["BEF JULIAN 1750", {}, "Bef. 1750 (Julian)"],
    ["GREGORIAN 31 DEC 1997", {}, "31 Dec 1997"],
    // One end of a range in a calendar of its own is named alone.
    ["BET @#DJULIAN@ 1700 AND @#DHEBREW@ 5470", {}, "Bet. 1700 (Julian)–5470 (Hebrew)"],
    // The date preferences hold for the days and the order; the months are always words.
    ["@#DHEBREW@ 1 TSH 5780", { order: "mdy" }, "Tishrei 01 5780 (Hebrew)"],
    ["@#DHEBREW@ 1 TSH 5780", { dayStyle: "5", monthStyle: "MARCH" }, "1 TISHREI 5780 (Hebrew)"],
    ["@#DHEBREW@ 1 TSH 5780", { monthStyle: "03", separator: "-" }, "01-Tishrei-5780 (Hebrew)"],
    ["@#DFRENCH R@ 1 VEND 12", { dayStyle: "5." }, "1. Vendémiaire 12 (French Republican)"],
    // A month the calendar does not have is kept as written; a calendar the display does not know keeps its escape.
    ["@#DHEBREW@ 1 JAN 5780", {}, "1 JAN 5780 (Hebrew)"],
    ["@#DROMAN@ 753", {}, "@#DROMAN@ 753"],
    // Only a calendar name before a date is one, in capitals as 7.0 writes it.
    ["HEBREW SCHOOL 1900", {}, "HEBREW SCHOOL 1900"],
    ["french_r 1 VEND 12", {}, "french_r 1 VEND 12"],
  ])("shows the other calendar's %s with %j as %s", (stored, options, shown) => {
    expect(formatDate(stored, withOptions(options))).toBe(shown);
    expect(formatDate(stored, withOptions(options))).not.toMatch(/@#D(?!ROMAN)|HEBREW [0-9]|FRENCH_R [0-9]/);
  });

  it.each([
    // A date field keeps a phrase in the form that reads back as a phrase; every other date is shown as on screen.
    ["(Christmas 1825)", "(Christmas 1825)"],
    [" ABT (family story) ", "ABT (family story)"],
    ["4 DEC 1920", "04 Dec 1920"],
    ["INT 31 DEC 1997 (12/31/97)", "INT 31 Dec 1997 (12/31/97)"],
    ["@#DJULIAN@ 12 FEB 1750", "12 Feb 1750 (Julian)"],
    // A date of a calendar with months of its own is not read back from its display form: it keeps its text.
    ["@#DHEBREW@ 1 TSH 5780", "@#DHEBREW@ 1 TSH 5780"],
    ["FRENCH_R 1 VEND 12 ", "FRENCH_R 1 VEND 12"],
  ])("gives the date field %s as %s", (stored, entered) => {
    expect(dateEntryText(stored, withOptions({}))).toBe(entered);
  });

  it("follows the preferences at each call, and the example date reads 05 Mar 2004 at the defaults", async () => {
    expect(formatDate("5 MAR 2004")).toBe("05 Mar 2004");
    await setPreferences({ "dates.monthStyle": "03", "dates.separator": "." });
    expect(formatDate("12 MAR 1920")).toBe("12.03.1920");
    await setPreferences({ "dates.displayOrder": "mdy" });
    expect(formatDate("12 MAR 1920")).toBe("Mar.12.1920");
    expect(monthFirstInput()).toBe(false);
    await setPreferences({ "dates.inputOrder": "mdy" });
    expect(monthFirstInput()).toBe(true);
  });
});

describe("years and life spans", () => {
  it.each<[string | null, number | undefined]>([
    ["12 MAR 1920", 1920],
    ["ABT 870", 870],
    ["BET 1870 AND 1880", 1870],
    ["1718/19", 1718],
    ["12 MAR 20", undefined],
    ["0000", undefined],
    [null, undefined],
    ["44 B.C.", -44],
    ["15 MAR 44 B.C.", -44],
    ["1996 BCE", -1996],
    ["abt 300 bc", -300],
    ["60 A.D.", 60],
    ["BET 100 B.C. AND 44 B.C.", -100],
    ["1870 Adelaide", 1870],
    // The years of another reckoning are no years of the Christian era.
    ["@#DJULIAN@ 12 FEB 1750", 1750],
    ["JULIAN 1750", 1750],
    ["@#DHEBREW@ 1 TSH 5780", undefined],
    ["HEBREW 5660", undefined],
    ["ABT @#DFRENCH R@ 1 VEND 12", undefined],
    ["FRENCH_R 1805", undefined],
  ])("yearOf(%s) is %s", (text, year) => expect(yearOf(text)).toBe(year));

  it.each([
    ["100 B.C.", "44 B.C.", "100 B.C.–44 B.C."],
    ["100 B.C.", null, "b. 100 B.C."],
    [null, "15 MAR 44 B.C.", "d. 44 B.C."],
    ["12 MAR 1870", "ABT 1932", "1870–1932"],
    ["unknown", "", ""],
    ["@#DHEBREW@ 1 TSH 5600", "1901", "d. 1901"],
  ])("writes the years of %j and %j as %j", (birth, death, text) => expect(bornDiedYears(birth, death)).toBe(text));

  it("joins the years with a spaced en dash, leaving out what is unknown", async () => {
    expect(lifeSpan("12 MAR 1870", "1932")).toBe("1870 – 1932");
    expect(lifeSpan("1870", "")).toBe("1870 – ");
    expect(lifeSpan(null, "ABT 1932")).toBe(" – 1932");
    expect(lifeSpan("unknown", undefined)).toBe("");
    expect(lifeSpan("1996 B.C.", "1847 B.C.")).toBe("1996 B.C. – 1847 B.C.");
    expect(lifeSpan("63 B.C.", "14")).toBe("63 B.C. – ");
    expect(lifeSpan("63 B.C.", "14 A.D.")).toBe("63 B.C. – 14 A.D.");
    await setPreferences({ "dates.ancient": "BCE & CE" });
    expect(lifeSpan("63 B.C.", "14 A.D.")).toBe("63 BCE – 14 CE");
  });
});

describe("numbers typed into preference fields", () => {
  it.each<[Parameters<typeof clampPreferenceNumber>[0], string, number | undefined]>([
    ["backup.keep", "0", 1],
    ["backup.keep", "250", 100],
    ["warnings.maxAge", "250", 200],
    ["warnings.maxAge", "120.5", 121],
    ["warnings.minParentAge", "2", 5],
    ["dates.doubleDateCutoff", "12000", 9999],
    ["backup.intervalMinutes", "-3", 0],
    ["warnings.maxAge", "old", undefined],
    ["warnings.maxAge", "", undefined],
  ])("%s typed as %s stores %s", async (key, typed, stored) => {
    const value = clampPreferenceNumber(key, typed);
    expect(value).toBe(stored);
    if (value !== undefined && key !== "dates.doubleDateCutoff") {
      await setPreferences({ [key]: value });
      expect(getPreference(key)).toBe(value);
    }
  });
});
