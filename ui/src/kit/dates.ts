// The display form of stored date texts. Stored dates keep the back end's
// text form (4 DEC 1920, ABT 1870, BET 1870 AND 1880, 1718/19, 44 B.C.);
// every screen shows them through these helpers, in the order, styles and
// words that the date preferences choose. Only the display changes: each
// form reads back as the same date.
import { getPreference } from "../prefs/store";
import type { Preferences } from "../prefs/table";

export interface DateFormatOptions {
  order: Preferences["dates.displayOrder"];
  dayStyle: Preferences["dates.dayStyle"];
  monthStyle: Preferences["dates.monthStyle"];
  separator: Preferences["dates.separator"];
  ancient: Preferences["dates.ancient"];
  labelAbout: string;
  labelBefore: string;
  labelAfter: string;
  labelBetween: string;
  labelEstimated?: string;
  labelCalculated?: string;
  inputOrder: Preferences["dates.inputOrder"];
}

const MONTH_ABBREVIATIONS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"] as const;
export const MONTH_NAMES = [
  "January",
  "February",
  "March",
  "April",
  "May",
  "June",
  "July",
  "August",
  "September",
  "October",
  "November",
  "December",
] as const;

/** The date options the preferences hold now. */
export function dateFormatOptions(): DateFormatOptions {
  return {
    order: getPreference("dates.displayOrder"),
    dayStyle: getPreference("dates.dayStyle"),
    monthStyle: getPreference("dates.monthStyle"),
    separator: getPreference("dates.separator"),
    ancient: getPreference("dates.ancient"),
    labelAbout: getPreference("dates.labelAbout"),
    labelBefore: getPreference("dates.labelBefore"),
    labelAfter: getPreference("dates.labelAfter"),
    labelBetween: getPreference("dates.labelBetween"),
    labelEstimated: getPreference("dates.labelEstimated"),
    labelCalculated: getPreference("dates.labelCalculated"),
    inputOrder: getPreference("dates.inputOrder"),
  };
}

/** True when ambiguous numeric dates the user types are read month first. */
export function monthFirstInput(): boolean {
  return getPreference("dates.inputOrder") === "mdy";
}

const SIMPLE_DATE = /^(?:(\d{1,2}) )?(?:(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec) )?(\d{1,4})(\/\d{1,2})?( B\.C\.)?$/i;

/** One date without modifier words; other texts pass through trimmed. */
export function formatSimpleDate(text: string, options: DateFormatOptions = dateFormatOptions()): string {
  const trimmed = text.trim();
  // One end of a range may carry its own calendar: a Julian one is named after it.
  const julian = JULIAN_ESCAPE.exec(trimmed);
  if (julian) {
    const shown = formatSimpleDate(trimmed.slice(julian[0].length), options);
    return shown === "" ? "" : `${shown} (Julian)`;
  }
  const match = SIMPLE_DATE.exec(trimmed);
  if (!match) return trimmed;
  const [, day, monthText, year = "", doubleYear, beforeChrist] = match;
  const [bcWord, adWord] = options.ancient === "BCE & CE" ? [" BCE", " CE"] : [" B.C.", " A.D."];
  const yearNumber = Number(year);
  const month = monthText === undefined ? undefined : MONTH_ABBREVIATIONS.findIndex((m) => m.toLowerCase() === monthText.toLowerCase());

  let yearText: string;
  if (doubleYear) yearText = year + doubleYear;
  else if (beforeChrist) yearText = String(yearNumber) + bcWord;
  else if (yearNumber < 100) yearText = String(yearNumber) + adWord;
  else yearText = year;

  const paddedDay = day === undefined ? undefined : options.dayStyle.startsWith("05") ? day.padStart(2, "0") : String(Number(day));
  const numericMonth = options.monthStyle === "03" || options.monthStyle === "3";
  // A numeric month only where it reads back the same: a full date whose
  // display order is also the order the user types in.
  if (
    numericMonth &&
    paddedDay !== undefined &&
    month !== undefined &&
    !beforeChrist &&
    !doubleYear &&
    yearNumber >= 100 &&
    options.order === "dmy" &&
    options.inputOrder === "dmy"
  ) {
    const separator = options.separator === " " ? "/" : options.separator;
    const monthNumber = String(month + 1);
    return [paddedDay, options.monthStyle === "03" ? monthNumber.padStart(2, "0") : monthNumber, yearText].join(separator);
  }

  const dayText =
    paddedDay === undefined ? undefined : paddedDay + (options.dayStyle.endsWith(".") && options.separator === " " ? "." : "");
  let monthWord: string | undefined;
  if (month !== undefined) {
    const abbreviation = MONTH_ABBREVIATIONS[month]!;
    const name = MONTH_NAMES[month]!;
    monthWord =
      options.monthStyle === "MAR"
        ? abbreviation.toUpperCase()
        : options.monthStyle === "March"
          ? name
          : options.monthStyle === "MARCH"
            ? name.toUpperCase()
            : abbreviation;
  }
  const dayAndMonth = options.order === "mdy" ? [monthWord, dayText] : [dayText, monthWord];
  // A double year carries its own slash, so slashes between the parts would not read back.
  const separator = doubleYear && options.separator === "/" ? " " : options.separator;
  return [...dayAndMonth.filter((part): part is string => part !== undefined), yearText].join(separator);
}

const GREGORIAN_ESCAPE = /^@#DGREGORIAN@\s*/i;
const GREGORIAN_ESCAPES = /@#DGREGORIAN@\s*/gi;
const JULIAN_ESCAPE = /^@#DJULIAN@\s*/i;
const JULIAN_ESCAPES = /@#DJULIAN@\s*/gi;
const RANGE = /^(?:(ABT|EST|CAL)\s+)?BET\s+(.+?)\s+AND\s+(.+)$/i;
const PERIOD = /^FROM\s+(.+?)\s+TO\s+(.+)$/i;
const QUALIFIED = /^(ABT|BEF|AFT|CAL|EST|FROM|TO)\s+(.+)$/i;
const INTERPRETED = /^INT\s+([^()]+?)\s*(\([^()]*\))$/;
// GEDCOM's form of a date phrase: the whole text in parentheses, after any
// qualifier, which a phrase does not show.
const PHRASE = /^(?:(?:ABT|EST|CAL)\s+){0,3}\((.*)\)$/is;

function qualifierLabel(keyword: string, options: DateFormatOptions): string {
  switch (keyword.toUpperCase()) {
    case "ABT":
      return options.labelAbout;
    case "BEF":
      return options.labelBefore;
    case "AFT":
      return options.labelAfter;
    case "CAL":
      return options.labelCalculated || "Cal.";
    case "EST":
      return options.labelEstimated || "Est.";
    case "FROM":
      return "From";
    default:
      return "To";
  }
}

// The text of a date all of whose parts are Julian, without its escapes:
// the date fields write the escape before the whole date ("@#DJULIAN@ ABT
// 1750"), GEDCOM before each date part ("ABT @#DJULIAN@ 1750", "BET
// @#DJULIAN@ 1700 AND @#DJULIAN@ 1710"). A range with one Julian end is
// left to name that end alone.
function wholeJulianDate(text: string): string | undefined {
  const leading = JULIAN_ESCAPE.exec(text);
  if (leading) return text.slice(leading[0].length);
  const escapes = text.match(JULIAN_ESCAPES)?.length ?? 0;
  if (escapes === 0) return undefined;
  const rest = text.replace(JULIAN_ESCAPES, "");
  const parts = RANGE.test(rest) || PERIOD.test(rest) ? 2 : 1;
  return escapes >= parts ? rest : undefined;
}

/** The display form of a stored date text; "" for an empty one. */
export function formatDate(text: string, options: DateFormatOptions = dateFormatOptions()): string {
  // The Gregorian calendar is every date's own: its escape says nothing.
  const trimmed = text.trim().replace(GREGORIAN_ESCAPES, "");
  if (trimmed === "") return "";
  // A Julian date says so in words after it, as the date fields read it back.
  const julian = wholeJulianDate(trimmed);
  if (julian !== undefined) {
    const shown = formatDate(julian, options);
    return shown === "" ? "" : `${shown} (Julian)`;
  }
  const phrase = PHRASE.exec(trimmed);
  if (phrase) return phrase[1]!;
  const range = RANGE.exec(trimmed);
  if (range) {
    const [, qualifier, from = "", to = ""] = range;
    const prefix = qualifier ? qualifierLabel(qualifier, options) + " " : "";
    return `${prefix}${options.labelBetween} ${formatSimpleDate(from, options)}–${formatSimpleDate(to, options)}`;
  }
  const period = PERIOD.exec(trimmed);
  if (period) return `From ${formatSimpleDate(period[1]!, options)} to ${formatSimpleDate(period[2]!, options)}`;
  // An interpreted date reads like any other, its interpretation text beside it as written.
  const interpreted = INTERPRETED.exec(trimmed);
  if (interpreted) return `INT ${formatSimpleDate(interpreted[1]!, options)} ${interpreted[2]}`;
  const qualified = QUALIFIED.exec(trimmed);
  if (qualified) return `${qualifierLabel(qualified[1]!, options)} ${formatSimpleDate(qualified[2]!, options)}`;
  return formatSimpleDate(trimmed, options);
}

/**
 * The display form of a fact's date. It is made from the stored text, not
 * from the back end's display text, which leaves out the Julian calendar
 * and follows none of the date preferences.
 */
export function factDateText(
  fact: { date_raw?: string | null; date?: { display?: string | null } | null },
  options: DateFormatOptions = dateFormatOptions(),
): string {
  return formatDate(fact.date_raw ?? fact.date?.display ?? "", options);
}

/**
 * The text a date field shows and commits for a stored date: its display
 * form, except that a phrase keeps its parentheses, without which it would
 * no longer read back as a phrase.
 */
export function dateEntryText(text: string, options: DateFormatOptions = dateFormatOptions()): string {
  const trimmed = text.trim();
  return PHRASE.test(trimmed.replace(GREGORIAN_ESCAPE, "")) ? trimmed : formatDate(trimmed, options);
}

// A year as dates write it: a run of digits not inside a longer one, a
// double-year suffix, and an era word. Without an era word only three or
// four digits make a year, so that a day is never taken for one.
const YEAR_TOKEN = /(?<!\d)(\d{1,4})(?!\d)(?:\/\d{1,2}(?!\d))?(?:\s*(B\.\s?C\.(?:E\.)?|BCE|BC|A\.\s?D\.|CE|AD)(?![A-Z]))?/gi;

/**
 * The years of a date text in the order written, a year before Christ as a
 * negative number (44 B.C. is -44), so that years compare and sort in time
 * order across the eras.
 */
export function yearsIn(text: string | null | undefined): number[] {
  const years: number[] = [];
  for (const match of (text ?? "").matchAll(YEAR_TOKEN)) {
    const digits = match[1]!;
    const era = match[2]?.toUpperCase();
    const year = Number(digits);
    if (year < 1 || (era === undefined && digits.length < 3)) continue;
    years.push(era?.startsWith("B") ? -year : year);
  }
  return years;
}

/** The year of a date text: its first year, negative before Christ. */
export function yearOf(text: string | null | undefined): number | undefined {
  return yearsIn(text)[0];
}

/** A year of `yearOf` as the date display writes it: "1870", "44 B.C." or "44 BCE", "60 A.D.". */
export function yearText(year: number, options: DateFormatOptions = dateFormatOptions()): string {
  return formatSimpleDate(year < 0 ? `${-year} B.C.` : String(year), options);
}

/** "1820–1890", "b. 1820" or "d. 1890"; "" when neither has a year. A year before Christ carries its era ("b. 100 B.C."). */
export function bornDiedYears(birth: string | null | undefined, death: string | null | undefined): string {
  const born = yearOf(birth);
  const died = yearOf(death);
  if (born !== undefined && died !== undefined) return `${yearText(born)}–${yearText(died)}`;
  if (born !== undefined) return `b. ${yearText(born)}`;
  return died === undefined ? "" : `d. ${yearText(died)}`;
}

/** "1870 – 1932", "1870 – " or " – 1932"; "" when neither has a year. A year before Christ carries its era. */
export function lifeSpan(birth: string | null | undefined, death: string | null | undefined): string {
  const born = yearOf(birth);
  const died = yearOf(death);
  if (born === undefined && died === undefined) return "";
  return `${born === undefined ? "" : yearText(born)} – ${died === undefined ? "" : yearText(died)}`;
}
