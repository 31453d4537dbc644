// How reports read stored date texts: a sort key that puts undated facts
// last, an exact reading for comparisons and ages (which stays undecided
// where the stored precision does not allow a decision), life spans and the
// short date-and-place texts.
import { withoutChristianEraCalendars, yearOf, yearsIn, yearText } from "../kit/dates";

const MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"];
const MONTH_LENGTHS = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

/** A leap year of the Gregorian calendar. */
export function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

/** The days of a month (1 to 12) in a year. */
export function daysInMonth(year: number, month: number): number {
  if (month === 2) return isLeapYear(year) ? 29 : 28;
  return MONTH_LENGTHS[month - 1]!;
}

/** Orders dates by year, month and day, years before Christ first; a text without a year sorts last. */
export function dateSortKey(text: string | null | undefined): number {
  const year = yearOf(text);
  if (year === undefined) return Number.MAX_SAFE_INTEGER;
  const words = (text ?? "").toUpperCase().split(/\s+/);
  const monthAt = words.findIndex((word) => MONTHS.includes(word));
  const month = monthAt >= 0 ? MONTHS.indexOf(words[monthAt]!) + 1 : 0;
  const dayWord = monthAt > 0 ? words[monthAt - 1]! : "";
  const day = /^\d{1,2}$/.test(dayWord) ? Number(dayWord) : 0;
  return year * 10000 + month * 100 + day;
}

export interface ReportDate {
  year: number;
  /** The year as written, both parts of a double year ("1750/51"). */
  yearText: string;
  /** 1 to 12. */
  month: number | null;
  day: number | null;
  approximate: boolean;
}

const EXACT = /^(?:(\d{1,2}) )?([A-Z]{3})[A-Z]*\.? (\d{1,4})(?:\/(\d{1,4}))?( B\.C\.| BCE| BC)?$/;

// The year a double year names: the second part completed from the first
// year's leading digits must be the following year.
function doubleYear(first: number, second: string): number | null {
  const step = 10 ** second.length;
  const named = Math.floor(first / step) * step + Number(second);
  return named === first + 1 ? named : null;
}

function exactDate(text: string): ReportDate | null {
  const match = EXACT.exec(text);
  if (!match) return null;
  const month = MONTHS.indexOf(match[2]!) + 1;
  if (month === 0) return null;
  let year = Number(match[3]);
  let written = match[3]!;
  if (match[5] !== undefined) {
    if (match[4] !== undefined || year < 1) return null;
    const day = match[1] === undefined ? null : Number(match[1]);
    if (day !== null && (day < 1 || day > MONTH_LENGTHS[month - 1]!)) return null;
    return { year: -year, yearText: `${written}${match[5]}`, month, day, approximate: false };
  }
  if (match[4] !== undefined) {
    const next = doubleYear(year, match[4]);
    if (next === null) return null;
    year = next;
    written = `${match[3]}/${match[4]}`;
  }
  const day = match[1] === undefined ? null : Number(match[1]);
  if (day !== null && (day < 1 || day > MONTH_LENGTHS[month - 1]!)) return null;
  return { year, yearText: written, month, day, approximate: false };
}

/** The date read exactly, else only its year (approximate), else null. */
export function parseReportDate(text: string | null | undefined): ReportDate | null {
  const normal = (text ?? "").trim().toUpperCase().replace(/\s+/g, " ");
  if (normal === "") return null;
  const exact = exactDate(normal);
  if (exact) return exact;
  const year = yearOf(normal);
  if (year === undefined) return null;
  const written = year < 0 ? `${-year} B.C.` : (/\d{3,4}(?:\/\d{1,4})?/.exec(normal)?.[0] ?? String(year));
  return { year, yearText: written, month: null, day: null, approximate: true };
}

/** Negative, zero or positive; zero also where the precision cannot tell. */
export function compareReportDates(a: ReportDate, b: ReportDate): number {
  if (a.year !== b.year) return a.year - b.year;
  if (a.approximate || b.approximate || a.month === null || b.month === null) return 0;
  if (a.month !== b.month) return a.month - b.month;
  if (a.day === null || b.day === null) return 0;
  return a.day - b.day;
}

/** Whole years from the birth to the event, or null when negative. */
export function yearsBetween(birth: ReportDate, event: ReportDate): number | null {
  // There is no year 0: 1 B.C. is followed by A.D. 1.
  let years = event.year - birth.year - (birth.year < 0 && event.year > 0 ? 1 : 0);
  const full = !birth.approximate && !event.approximate;
  if (full && birth.month !== null && event.month !== null && birth.day !== null && event.day !== null) {
    const beforeBirthday = event.month < birth.month || (event.month === birth.month && event.day < birth.day);
    if (beforeBirthday) years -= 1;
  }
  return years < 0 ? null : years;
}

/** "age 42" for exact dates, "age ~42" otherwise; "" without an age. */
export function ageAtEvent(birth: ReportDate | null, event: ReportDate | null): string {
  if (!birth || !event) return "";
  const years = yearsBetween(birth, event);
  if (years === null) return "";
  return birth.approximate || event.approximate ? `age ~${years}` : `age ${years}`;
}

const QUALIFIERS: [RegExp, string][] = [
  [/^(?:abt|about|ca|circa|c)\.?(?:\s+|$)/i, "abt."],
  [/^(?:bef|before)\.?(?:\s+|$)/i, "bef."],
  [/^(?:aft|after)\.?(?:\s+|$)/i, "aft."],
  [/^(?:est|estimated)\.?(?:\s+|$)/i, "est."],
  [/^(?:cal|calculated)\.?(?:\s+|$)/i, "cal."],
  [/^from(?:\s+|$)/i, "from"],
  [/^to(?:\s+|$)/i, "to"],
];

function spanSide(text: string | null | undefined): string {
  // The date fields write a calendar's escape before the qualifier ("@#DJULIAN@ ABT 1750").
  let rest = withoutChristianEraCalendars(text);
  if (yearOf(rest) === undefined) return "";
  const startsWithFrom = /^from\b/i.test(rest);
  const qualifiers: string[] = [];
  for (let found = true; found; ) {
    found = false;
    for (const [pattern, word] of QUALIFIERS) {
      const match = pattern.exec(rest);
      if (match) {
        qualifiers.push(word);
        rest = rest.slice(match[0].length);
        found = true;
      }
    }
  }
  const years = yearsIn(rest).map((year) => yearText(year));
  const lead = qualifiers.length > 0 ? qualifiers.join(" ") + " " : "";
  const between = /^(?:bet\.?|between)(?:\s|$)/i.test(rest);
  if (between && years.length >= 2) return `${lead}bet. ${years[0]}–${years[1]}`;
  if (startsWithFrom && years.length >= 2) return `${years[0]}–${years[1]}`;
  return years.length > 0 ? lead + years[0] : "";
}

/** "(1850–1910)", "(abt. 1850 – bet. 1900–1905)"; "" for masked persons or without dates. */
export function reportLifeSpan(person: { masked?: boolean; birth: string | null; death: string | null }): string {
  if (person.masked || ((person.birth ?? "").trim() === "" && (person.death ?? "").trim() === "")) return "";
  const birth = spanSide(person.birth);
  const death = spanSide(person.death);
  const spaced = /[\s–]/.test(death) || birth.includes("–");
  return `(${birth}${spaced ? " – " : "–"}${death})`;
}

/** "date in place", the date alone, or "in place". */
export function dateAndPlace(date: string | null | undefined, place: string | null | undefined): string {
  const when = (date ?? "").trim();
  const where = (place ?? "").trim();
  if (when && where) return `${when} in ${where}`;
  if (when) return when;
  return where ? `in ${where}` : "";
}

const placeParts = (place: string | null | undefined) =>
  (place ?? "")
    .split(",")
    .map((part) => part.trim())
    .filter((part) => part !== "");

/** A place as printed: its comma parts trimmed, empty ones (", Versailles") left out. */
export const printedPlace = (place: string) => placeParts(place).join(", ");

/** Up to two comma parts as they are, else the first and the last. */
export function shortPlace(place: string | null | undefined): string {
  const parts = placeParts(place);
  return parts.length <= 2 ? parts.join(", ") : `${parts[0]}, ${parts[parts.length - 1]}`;
}
