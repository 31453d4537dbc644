// Who a report may show: a person is presumed living for a hundred years
// after the earliest year of a birth-type fact unless a death-type fact is
// recorded. The year reader is deliberately its own: it answers the latest
// year a stored date text allows, and nothing where the text sets no upper
// bound or cannot be read with confidence.

const DEATH_TAGS = ["DEAT", "BURI", "CREM", "PROB"] as const;
const BIRTH_TAGS = ["BIRT", "CHR", "BAPM"] as const;
const LIVING_YEARS = 100;

export function currentYear(): number {
  return new Date().getFullYear();
}

const MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"];
const FULL_MONTHS = [
  "JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE",
  "JULY", "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER",
];
const KEYWORDS = new Set(["AFT", "AFT.", "BEF", "BEF.", "TO", "FROM", "ABT", "CAL", "EST", "INT", "BET"]);

type Calendar = "gregorian" | "julian";

function isLeap(year: number, calendar: Calendar): boolean {
  if (calendar === "julian") return year % 4 === 0;
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

function validDay(day: number, month: number, year: number, calendar: Calendar): boolean {
  const lengths = [31, isLeap(year, calendar) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
  return month >= 1 && month <= 12 && day >= 1 && day <= lengths[month - 1]!;
}

function monthNumber(word: string): number | null {
  const index = MONTHS.indexOf(word) >= 0 ? MONTHS.indexOf(word) : FULL_MONTHS.indexOf(word);
  return index >= 0 ? index + 1 : null;
}

// A year word: three or four digits from 100, or a double year naming the following year.
function yearWord(word: string): number | null {
  const match = /^(\d{3,4})(?:\/(\d{1,4}))?$/.exec(word);
  if (!match) return null;
  const year = Number(match[1]);
  if (year < 100) return null;
  if (match[2] === undefined) return year;
  const step = 10 ** match[2].length;
  let named = Math.floor(year / step) * step + Number(match[2]);
  if (named <= year) named += step;
  return named === year + 1 && named <= 9999 ? named : null;
}

function yearOfWords(words: string[]): number | null {
  let calendar: Calendar = "gregorian";
  let rest = words;
  if (rest[0]?.startsWith("@#")) {
    if (rest[0] === "@#DJULIAN@") calendar = "julian";
    else if (rest[0] !== "@#DGREGORIAN@") return null;
    rest = rest.slice(1);
  }
  if (rest.length === 1) {
    const numeric = /^(\d{1,2})\/(\d{1,2})\/(\d{4})$/.exec(rest[0]!);
    if (numeric) {
      const [a, b, year] = [Number(numeric[1]), Number(numeric[2]), Number(numeric[3])];
      const valid = validDay(a, b, year, calendar) || validDay(b, a, year, calendar);
      return year >= 100 && valid ? year : null;
    }
    return yearWord(rest[0]!);
  }
  if (rest.length === 2) {
    return monthNumber(rest[0]!) !== null ? yearWord(rest[1]!) : null;
  }
  if (rest.length === 3) {
    const month = monthNumber(rest[1]!);
    const year = yearWord(rest[2]!);
    if (!/^\d{1,2}$/.test(rest[0]!) || month === null || year === null) return null;
    return validDay(Number(rest[0]), month, year, calendar) ? year : null;
  }
  return null;
}

function withoutAbout(words: string[]): string[] {
  return words[0] === "ABT" ? words.slice(1) : words;
}

function laterOf(a: number | null, b: number | null): number | null {
  return a === null || b === null ? null : Math.max(a, b);
}

/** The latest year a stored date text allows, or null. */
export function latestYearOf(dateText: string | null | undefined): number | null {
  let text = (dateText ?? "").trim().toUpperCase();
  if (/^INT\b/.test(text) && text.includes("(")) {
    const open = text.indexOf("(");
    if (!/^\([^()]*\)$/.test(text.slice(open))) return null;
    text = text.slice(0, open).trim();
  }
  if (/[()]/.test(text)) return null;
  const dashed = /^(\d{3,4})\s*[-–]\s*(\d{3,4})$/.exec(text);
  let words = dashed ? ["BET", dashed[1]!, "AND", dashed[2]!] : text.split(/\s+/).filter((word) => word !== "");
  if (["ABT.", "ABOUT", "CIRCA", "C."].includes(words[0] ?? "")) words = ["ABT", ...words.slice(1)];
  let qualifier: string | null = null;
  if (["ABT", "CAL", "EST", "INT"].includes(words[0] ?? "")) {
    qualifier = words[0]!;
    words = words.slice(1);
  }
  const first = words[0] ?? "";
  if (first === "BET") {
    const and = words.indexOf("AND");
    if (qualifier === "INT" || and < 0) return null;
    return laterOf(yearOfWords(words.slice(1, and)), yearOfWords(words.slice(and + 1)));
  }
  if (qualifier === null && ["BEF", "BEF.", "TO"].includes(first)) return yearOfWords(words.slice(1));
  if (qualifier === null && first === "FROM") {
    const to = words.indexOf("TO");
    if (to < 0) return null;
    return laterOf(yearOfWords(withoutAbout(words.slice(1, to))), yearOfWords(withoutAbout(words.slice(to + 1))));
  }
  if (KEYWORDS.has(first)) return null;
  return yearOfWords(words);
}

export interface SnapshotFact {
  tag: string;
  date_raw?: string | null;
  date?: { display?: string | null } | null;
  private?: boolean;
}

function factDate(fact: SnapshotFact): string {
  return fact.date_raw ?? fact.date?.display ?? "";
}

export function presumedLiving(facts: readonly SnapshotFact[], year: number = currentYear()): boolean {
  if (facts.some((fact) => (DEATH_TAGS as readonly string[]).includes(fact.tag))) return false;
  const years = facts
    .filter((fact) => (BIRTH_TAGS as readonly string[]).includes(fact.tag))
    .map((fact) => latestYearOf(factDate(fact)))
    .filter((value): value is number => value !== null);
  if (years.length === 0) return true;
  return Math.min(...years) > year - LIVING_YEARS;
}

export interface VisibilityOptions {
  includePrivate: boolean;
  privatizeLiving: boolean;
}

export interface Visibility<F> {
  hidden: boolean;
  facts: F[];
  masked: boolean;
}

/**
 * Whether a report leaves a person out, which facts it shows, and whether it
 * masks the person. The living test reads only the facts the report may
 * show, so a left-out death never unmasks anyone.
 */
export function personVisibility<F extends SnapshotFact>(
  person: { private?: boolean; facts: readonly F[] },
  options: VisibilityOptions,
  year: number = currentYear(),
): Visibility<F> {
  const hidden = Boolean(person.private) && !options.includePrivate;
  const facts = options.includePrivate ? [...person.facts] : person.facts.filter((fact) => !fact.private);
  const masked = hidden || (options.privatizeLiving && presumedLiving(facts, year));
  return { hidden, facts, masked };
}

export function visibleIds(items: readonly { id: number; private?: boolean }[], includePrivate: boolean): number[] {
  return items.filter((item) => includePrivate || !item.private).map((item) => item.id);
}

export function visibleLinks<L extends { relationship_id: number; private?: boolean }>(
  links: readonly L[],
  relationshipIds: ReadonlySet<number>,
  includePrivate: boolean,
): L[] {
  return links.filter((link) => relationshipIds.has(link.relationship_id) && (includePrivate || !link.private));
}
