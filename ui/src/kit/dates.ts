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
  return formatPart(withCalendarEscapes(text), options, undefined);
}

// One date part, in the calendar of the whole date or, when it carries its
// own escape (one end of a range may), in that one, named after it.
function formatPart(text: string, options: DateFormatOptions, calendar: NamedCalendar | undefined): string {
  const trimmed = text.trim();
  const own = NAMED_CALENDARS.find((each) => trimmed.startsWith(each.escape));
  if (own) {
    const shown = formatPart(trimmed.slice(own.escape.length), options, own);
    return shown === "" ? "" : `${shown} (${own.name})`;
  }
  if (calendar?.months) return formatOtherCalendarPart(trimmed, options, calendar.months);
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

  const paddedDay = dayInStyle(day, options);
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
  // A double year carries its own slash, so slashes between the parts would not read back.
  const separator = doubleYear && options.separator === "/" ? " " : options.separator;
  return wordDate(paddedDay, monthWord, yearText, options, separator);
}

// Day, month word and year in the display order, joined by the separator.
function wordDate(
  paddedDay: string | undefined,
  monthWord: string | undefined,
  yearText: string,
  options: DateFormatOptions,
  separator: string,
): string {
  const dayText =
    paddedDay === undefined ? undefined : paddedDay + (options.dayStyle.endsWith(".") && options.separator === " " ? "." : "");
  const dayAndMonth = options.order === "mdy" ? [monthWord, dayText] : [dayText, monthWord];
  return [...dayAndMonth.filter((part): part is string => part !== undefined), yearText].join(separator);
}

// The months of the Hebrew and the French republican calendars as GEDCOM
// writes them, each with the name a reader knows it by.
const HEBREW_MONTHS: Record<string, string> = {
  TSH: "Tishrei",
  CSH: "Cheshvan",
  KSL: "Kislev",
  TVT: "Tevet",
  SHV: "Shevat",
  ADR: "Adar",
  ADS: "Adar II",
  NSN: "Nisan",
  IYR: "Iyar",
  SVN: "Sivan",
  TMZ: "Tammuz",
  AAV: "Av",
  ELL: "Elul",
};
const FRENCH_MONTHS: Record<string, string> = {
  VEND: "Vendémiaire",
  BRUM: "Brumaire",
  FRIM: "Frimaire",
  NIVO: "Nivôse",
  PLUV: "Pluviôse",
  VENT: "Ventôse",
  GERM: "Germinal",
  FLOR: "Floréal",
  PRAI: "Prairial",
  MESS: "Messidor",
  THER: "Thermidor",
  FRUC: "Fructidor",
  COMP: "jours complémentaires",
};

interface NamedCalendar {
  /** The escape as the display reads it. */
  escape: string;
  /** The name shown after a date of this calendar. */
  name: string;
  /** Its own months; a calendar without them has the Gregorian months. */
  months?: Record<string, string>;
}

// The calendars a date names in words after it. The Gregorian one is every
// date's own; a calendar the display does not know keeps its escape.
const NAMED_CALENDARS: readonly NamedCalendar[] = [
  { escape: "@#DJULIAN@", name: "Julian" },
  { escape: "@#DHEBREW@", name: "Hebrew", months: HEBREW_MONTHS },
  { escape: "@#DFRENCH R@", name: "French Republican", months: FRENCH_MONTHS },
];

const OTHER_CALENDAR_DATE = /^(?:(\d{1,2}) )?(?:([a-z]{3,4}) )?(\d{1,4})$/i;

// A date of a calendar with months of its own: no era and no numeric month,
// which only the Gregorian months have.
function formatOtherCalendarPart(text: string, options: DateFormatOptions, months: Record<string, string>): string {
  const match = OTHER_CALENDAR_DATE.exec(text);
  if (!match) return text;
  const [, day, monthCode, year = ""] = match;
  const name = monthCode === undefined ? undefined : months[monthCode.toUpperCase()];
  if (monthCode !== undefined && name === undefined) return text;
  const capitals = options.monthStyle === "MAR" || options.monthStyle === "MARCH";
  return wordDate(dayInStyle(day, options), capitals ? name?.toUpperCase() : name, String(Number(year)), options, options.separator);
}

function dayInStyle(day: string | undefined, options: DateFormatOptions): string | undefined {
  if (day === undefined) return undefined;
  return options.dayStyle.startsWith("05") ? day.padStart(2, "0") : String(Number(day));
}

// GEDCOM 5.5.1 escapes a calendar ("@#DFRENCH R@", any case), GEDCOM 7.0
// names it in capitals before the date ("FRENCH_R 1 VEND 12"): both are read
// as the escape in capitals, so that one form is left to display.
// A calendar name counts only before a date, not as a word of a phrase.
const CALENDAR_MARKS = /@#[Dd]([^@]+)@\s*|(?<!\S)(GREGORIAN|JULIAN|HEBREW|FRENCH_R)\s+(?=\d|(?:[A-Z]{3,4}|BET|FROM)\s+\d)/g;

function withCalendarEscapes(text: string): string {
  return text.trim().replace(CALENDAR_MARKS, (mark: string, escaped: string | undefined, named: string | undefined) => {
    const name = (escaped ?? named ?? "").trim().toUpperCase().replace("_", " ");
    if (name === "GREGORIAN") return "@#DGREGORIAN@ ";
    if (name === "FRENCH") return "@#DFRENCH R@ ";
    return NAMED_CALENDARS.some((calendar) => calendar.escape === `@#D${name}@`) ? `@#D${name}@ ` : mark;
  });
}

const GREGORIAN_ESCAPE = /^@#DGREGORIAN@\s*/i;
const GREGORIAN_ESCAPES = /@#DGREGORIAN@\s*/g;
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

// The calendar of a date all of whose parts are in it, and the text
// without its escapes: the date fields write the escape before the whole
// date ("@#DJULIAN@ ABT 1750"), GEDCOM before each date part ("ABT
// @#DJULIAN@ 1750", "BET @#DJULIAN@ 1700 AND @#DJULIAN@ 1710"). A range
// with one end in another calendar is left to name that end alone.
function wholeCalendarDate(text: string): { calendar: NamedCalendar; rest: string } | undefined {
  for (const calendar of NAMED_CALENDARS) {
    if (text.startsWith(calendar.escape)) return { calendar, rest: text.slice(calendar.escape.length).trim() };
    const escapes = text.split(calendar.escape).length - 1;
    if (escapes === 0) continue;
    const rest = text.replaceAll(`${calendar.escape} `, "").replaceAll(calendar.escape, "");
    const parts = RANGE.test(rest) || PERIOD.test(rest) ? 2 : 1;
    if (escapes >= parts) return { calendar, rest };
  }
  return undefined;
}

/** The display form of a stored date text; "" for an empty one. */
export function formatDate(text: string, options: DateFormatOptions = dateFormatOptions()): string {
  // The Gregorian calendar is every date's own: its escape says nothing.
  const trimmed = withCalendarEscapes(text).replace(GREGORIAN_ESCAPES, "").trim();
  if (trimmed === "") return "";
  // Another calendar is named in words after the date, as the date fields read a Julian one back.
  const whole = wholeCalendarDate(trimmed);
  if (whole === undefined) return formatInCalendar(trimmed, options, undefined);
  const shown = formatInCalendar(whole.rest, options, whole.calendar);
  return shown === "" ? "" : `${shown} (${whole.calendar.name})`;
}

function formatInCalendar(text: string, options: DateFormatOptions, calendar: NamedCalendar | undefined): string {
  const part = (each: string) => formatPart(each, options, calendar);
  const phrase = PHRASE.exec(text);
  if (phrase) return phrase[1]!;
  const range = RANGE.exec(text);
  if (range) {
    const [, qualifier, from = "", to = ""] = range;
    const prefix = qualifier ? qualifierLabel(qualifier, options) + " " : "";
    return `${prefix}${options.labelBetween} ${part(from)}–${part(to)}`;
  }
  const period = PERIOD.exec(text);
  if (period) return `From ${part(period[1]!)} to ${part(period[2]!)}`;
  // An interpreted date reads like any other, its interpretation text beside it as written.
  const interpreted = INTERPRETED.exec(text);
  if (interpreted) return `INT ${part(interpreted[1]!)} ${interpreted[2]}`;
  const qualified = QUALIFIED.exec(text);
  if (qualified) return `${qualifierLabel(qualified[1]!, options)} ${part(qualified[2]!)}`;
  return part(text);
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
  // The date fields read a Julian date back from its display form, but no
  // date of a calendar with its own months: such a date keeps its text.
  if (PHRASE.test(trimmed.replace(GREGORIAN_ESCAPE, "")) || otherReckoning(trimmed)) return trimmed;
  return formatDate(trimmed, options);
}

/**
 * The date text without the escapes and names of the Gregorian and Julian
 * calendars, which count the same years: what is left reads as a date of
 * the Christian era with its qualifiers in front.
 */
export function withoutChristianEraCalendars(text: string | null | undefined): string {
  return withCalendarEscapes(text ?? "")
    .replace(/@#D(?:GREGORIAN|JULIAN)@ /g, "")
    .trim();
}

const OTHER_RECKONING = /@#D(?!GREGORIAN@|JULIAN@)[^@]+@/i;

/**
 * True when a date text counts its years in another reckoning than the
 * Gregorian and Julian calendars share (the Hebrew or French republican
 * calendar, or one the display does not know): its years are no years of
 * a life span or a time line.
 */
export function otherReckoning(text: string | null | undefined): boolean {
  return OTHER_RECKONING.test(withCalendarEscapes(text ?? ""));
}

// A year as dates write it: a run of digits not inside a longer one, a
// double-year suffix, and an era word. Without an era word only three or
// four digits make a year, so that a day is never taken for one.
const YEAR_TOKEN = /(?<!\d)(\d{1,4})(?!\d)(?:\/\d{1,2}(?!\d))?(?:\s*(B\.\s?C\.(?:E\.)?|BCE|BC|A\.\s?D\.|CE|AD)(?![A-Z]))?/gi;

/**
 * The years of a date text in the order written, a year before Christ as a
 * negative number (44 B.C. is -44), so that years compare and sort in time
 * order across the eras; none for a date of another reckoning.
 */
export function yearsIn(text: string | null | undefined): number[] {
  const years: number[] = [];
  if (otherReckoning(text)) return years;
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
