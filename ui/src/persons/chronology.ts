// The life of a person as the profile tells it: every fact, the births of
// the children and the historical events of the lifetime in date order, with
// the alternates of a vital fact right after the fact they compete with, and
// the facts that carry no usable date apart. Pure, so the order rules are
// tested without a page.
import { otherReckoning, yearOf } from "../kit/dates";

/** A fact of `get_person` or `get_relationship` as the chronology reads it. */
export interface ChronologyFact {
  id: number;
  tag: string;
  name?: string | null;
  date?: { display?: string | null } | null;
  date_raw?: string | null;
  place?: string | null;
  description?: string | null;
  preferred?: boolean;
  private?: boolean;
  citation_count?: number;
}

export interface ChronologyPerson {
  id: number;
  display_name?: string;
  sex?: string;
  birth?: string | null;
  death?: string | null;
}

export interface ChildLink {
  relationship_id: number;
  person: ChronologyPerson;
}

export interface HistoricalEvent {
  id: number;
  name: string;
  start_year: number;
  end_year?: number | null;
  place?: string | null;
}

export type ChronologyEntry =
  | { kind: "fact"; key: string; fact: ChronologyFact; year: number | null; alternate: boolean; spouse?: ChronologyPerson | null }
  | { kind: "child"; key: string; child: ChildLink; year: number }
  | { kind: "historical"; key: string; event: HistoricalEvent; year: number };

type FactEntry = ChronologyEntry & { kind: "fact" };

export interface Chronology {
  dated: ChronologyEntry[];
  /** The facts without a usable date; a couple's fact keeps its spouse, so it is never taken for the person's own. */
  undated: FactEntry[];
}

const BIRTH_GROUP = new Set(["BIRT", "CHR", "BAPM"]);
const DEATH_GROUP = new Set(["DEAT", "BURI", "CREM", "PROB"]);
const VITAL_TAGS = ["BIRT", "CHR", "BAPM", "DEAT", "BURI", "CREM"];
const MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"];
// A month is one of the twelve names, so that a qualifier before a day ("ABT 20 FEB") is not read as one.
const DATE_PATTERN = /(?:(?<!\d)(\d{1,2})\s+)?(?:\b(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC)[A-Z]*\.?\s+)?(?<!\d)(\d{1,4})(?!\d)/g;

export interface DateOrder {
  year: number | null;
  order: number;
}

/**
 * The sort order of a displayed date: year × 10000 + month × 100 + day; the
 * day counts only with a month. The year is that of `yearOf`, negative
 * before Christ. A text without a year sorts last.
 */
export function dateOrder(display: string | null | undefined): DateOrder {
  const text = (display ?? "").toUpperCase();
  const year = yearOf(text);
  if (year === undefined) return { year: null, order: Number.MAX_SAFE_INTEGER };
  const match = [...text.matchAll(DATE_PATTERN)].find((each) => Number(each[3]) === Math.abs(year));
  if (!match) return { year, order: year * 10000 };
  const monthIndex = match[2] ? MONTHS.indexOf(match[2]) : -1;
  const month = monthIndex >= 0 ? monthIndex + 1 : 0;
  const day = month && match[1] ? Number(match[1]) : 0;
  return { year, order: year * 10000 + month * 100 + day };
}

// The years of another reckoning are none of the life's, whichever text is shown.
function displayOf(fact: ChronologyFact): string {
  if (otherReckoning(fact.date_raw)) return "";
  return fact.date?.display ?? fact.date_raw ?? "";
}

interface Placed {
  entry: ChronologyEntry;
  order: number;
  rank: number;
}

/** The primary fact of each vital tag and the alternates that follow it. */
function vitalAlternates(facts: readonly ChronologyFact[]): Map<number, ChronologyFact[]> {
  const alternates = new Map<number, ChronologyFact[]>();
  for (const tag of VITAL_TAGS) {
    const ofTag = facts.filter((fact) => fact.tag === tag);
    if (ofTag.length < 2) continue;
    const primary = ofTag.find((fact) => fact.preferred) ?? ofTag[0]!;
    alternates.set(
      primary.id,
      ofTag.filter((fact) => fact !== primary),
    );
  }
  return alternates;
}

export interface CoupleFacts {
  spouse: ChronologyPerson | null;
  facts: readonly ChronologyFact[];
}

export function buildChronology(
  facts: readonly ChronologyFact[],
  couples: readonly CoupleFacts[],
  children: readonly ChildLink[],
  events: readonly HistoricalEvent[],
): Chronology {
  const alternates = vitalAlternates(facts);
  const alternateIds = new Set([...alternates.values()].flat().map((fact) => fact.id));
  const placed: Placed[] = [];
  const undated: FactEntry[] = [];

  const place = (fact: ChronologyFact, spouse: ChronologyPerson | null | undefined) => {
    const { year, order } = dateOrder(displayOf(fact));
    const rank = BIRTH_GROUP.has(fact.tag) ? 0 : DEATH_GROUP.has(fact.tag) ? 2 : 1;
    const entry: FactEntry = { kind: "fact", key: `f${fact.id}`, fact, year, alternate: false, ...(spouse !== undefined ? { spouse } : {}) };
    if (year !== null) placed.push({ entry, order, rank });
    else if (rank === 0) placed.push({ entry, order: -Infinity, rank });
    else if (rank === 2) placed.push({ entry, order: Infinity, rank });
    else undated.push(entry);
  };
  for (const fact of facts) if (!alternateIds.has(fact.id)) place(fact, undefined);
  for (const couple of couples) for (const fact of couple.facts) place(fact, couple.spouse);

  for (const child of children) {
    const { year, order } = dateOrder(child.person.birth);
    if (year !== null)
      placed.push({ entry: { kind: "child", key: `c${child.relationship_id}:${child.person.id}`, child, year }, order, rank: 1 });
  }
  for (const event of events)
    placed.push({ entry: { kind: "historical", key: `h${event.id}`, event, year: event.start_year }, order: event.start_year * 10000 + 9999, rank: 3 });

  placed.sort((a, b) => (a.order === b.order ? a.rank - b.rank : a.order < b.order ? -1 : 1));
  const dated: ChronologyEntry[] = [];
  for (const { entry } of placed) {
    dated.push(entry);
    if (entry.kind !== "fact") continue;
    for (const fact of alternates.get(entry.fact.id) ?? [])
      dated.push({ kind: "fact", key: `f${fact.id}`, fact, year: null, alternate: true });
  }
  return { dated, undated };
}

/** The smallest year among the dated facts of `tag`, or null. */
function smallestYear(facts: readonly ChronologyFact[], tag: string): number | null {
  const years = facts
    .filter((fact) => fact.tag === tag)
    .map((fact) => dateOrder(displayOf(fact)).year)
    .filter((year): year is number => year !== null);
  return years.length ? Math.min(...years) : null;
}

function firstYear(facts: readonly ChronologyFact[], tags: readonly string[]): number | null {
  for (const tag of tags) {
    const year = smallestYear(facts, tag);
    if (year !== null) return year;
  }
  return null;
}

/** The years whose historical events the profile shows, or null without a birth year. */
export function lifetimeSpan(facts: readonly ChronologyFact[], thisYear: number): { from: number; to: number } | null {
  const from = firstYear(facts, ["BIRT", "CHR", "BAPM"]);
  if (from === null) return null;
  const to = firstYear(facts, ["DEAT", "BURI", "CREM"]) ?? Math.min(from + 100, Math.max(thisYear, from));
  return { from, to };
}

const QUALIFIED = /^(ABT|BEF|AFT|CAL|EST)\.?\s+(\d{3,4})$/i;

/**
 * What the year column shows beside the year, and whether the date must be
 * repeated in full among the row's parts.
 */
export function yearQualifier(display: string, raw: string | null | undefined, year: number): { qualifier: string; fullDate: boolean } {
  const text = display.trim();
  const yearText = String(year);
  if (text === yearText) return { qualifier: "", fullDate: false };
  const qualified = QUALIFIED.exec((raw ?? "").trim());
  if (qualified && Number(qualified[2]) === year && text.endsWith(yearText)) {
    const words = text.split(/\s+/);
    return { qualifier: words.slice(0, -1).join(" "), fullDate: false };
  }
  return { qualifier: "", fullDate: true };
}

/**
 * Facts of one person or couple in the chronology's order: by the date they
 * show (a phrase by the date it names), an undated fact of the birth group
 * first and of the death group last, the other undated ones after every
 * dated fact, and a vital fact's alternates right after it.
 */
export function factsInLifeOrder<Fact extends ChronologyFact>(facts: readonly Fact[]): Fact[] {
  const { dated, undated } = buildChronology(facts, [], [], []);
  return [...dated, ...undated].flatMap((entry) => (entry.kind === "fact" ? [entry.fact as Fact] : []));
}
