// The answers of the three calculators and the sentences made of them: the
// span between two dates, a date reckoned from an age, and how the second
// of two persons is related to the first.
import type { PersonSummary } from "../persons/personTypes";

/** A length of time as the back end counts it. */
export interface Span {
  years: number;
  months: number;
  days: number;
}

/** The answer of `tools_date_difference`. */
export interface DateDifference {
  text: string;
  from: string;
  to: string;
  reversed: boolean;
  exact: boolean;
  min: Span | null;
  max: Span | null;
}

/** The answer of `tools_date_from_age` (date texts). */
export interface DateFromAge {
  exact: boolean;
  range: string;
  estimate: string;
}

export interface Relationship {
  kind: string;
  term: string;
  nature: string | null;
  common_ancestors: PersonSummary[];
  path: PersonSummary[];
}

/** The answer of `tools_relationship`. */
export interface RelationshipAnswer {
  first: PersonSummary;
  second: PersonSummary;
  relationships: Relationship[];
}

/** The answer of `tools_soundex`. */
export interface SoundexAnswer {
  code: string;
  matches: PersonSummary[];
}

const counted = (count: number, one: string) => `${count} ${count === 1 ? one : one + "s"}`;

/** "2 years, 1 month, 0 days". */
export function spanText(span: Span): string {
  return [counted(span.years, "year"), counted(span.months, "month"), counted(span.days, "day")].join(", ");
}

/** "From 1 Jan 1870 to 4 Dec 1900." with the dates already in display form. */
export function differenceLine(from: string, to: string, reversed: boolean): string {
  return `From ${from} to ${to}${reversed ? " (the second date is earlier)" : ""}.`;
}

/** The bounds of an inexact difference, or null when it is exact or unbounded. */
export function differenceBounds(answer: Pick<DateDifference, "exact" | "min" | "max">): string | null {
  if (answer.exact) return null;
  const { min, max } = answer;
  if (min && max) return `Between ${spanText(min)} and ${spanText(max)}.`;
  if (min) return `At least ${spanText(min)}.`;
  if (max) return `At most ${spanText(max)}.`;
  return null;
}

export const nameOf = (person: PersonSummary) => person.display_name.trim() || "(unnamed)";

const natureText = (relationship: Relationship) => (relationship.nature ? ` (${relationship.nature} link)` : "");

/** How the second person is related to the first, by the first relationship found. */
export function relationshipSentence(answer: RelationshipAnswer): string {
  const first = nameOf(answer.first);
  const second = nameOf(answer.second);
  const [relationship] = answer.relationships;
  if (!relationship) return `${second} is not related to ${first}.`;
  if (relationship.kind === "self") return `Both selections are ${first}.`;
  return `${second} is ${first}'s ${relationship.term}${natureText(relationship)}.`;
}

/** A further relationship: "first cousin (adopted link) through A and B"; one by marriage has no ancestors to name. */
export function alsoRelatedText(relationship: Relationship): string {
  const ancestors = relationship.common_ancestors.map(nameOf).join(" and ");
  return `${relationship.term}${natureText(relationship)}${ancestors ? ` through ${ancestors}` : ""}`;
}

/** What the Soundex code line shows. */
export function soundexCodeText(name: string, waiting: boolean, code: string | undefined): string {
  if (!name.trim()) return "—";
  if (waiting || code === undefined) return "…";
  return code || "(no letters)";
}
