// The whole `get_person` answer as the person editors read it, and the
// small readings of it they share: a tag's preferred fact, the couple on
// show, the label of the person and the fact's date in its display form.
import { dateEntryText } from "../../kit/dates";
import type { PersonSummary } from "../../persons/personTypes";
import type { EditableName } from "../nameEntry";
import { personLabel } from "../nameEntry";

export interface EditedFact {
  id: number;
  owner: { kind: "person" | "relationship"; id: number };
  tag: string;
  name: string;
  date_raw?: string | null;
  place?: string | null;
  description?: string | null;
  status?: string | null;
  preferred: boolean;
  private?: boolean;
  citation_count?: number;
  note_count?: number;
  media_count?: number;
}

export interface EditedRelative {
  person: PersonSummary;
  relationship_id: number;
  nature?: string | null;
  link_side?: string | null;
  preferred?: boolean;
  child_order?: number | null;
}

export interface EditedNote {
  id: number;
  text: string;
  private?: boolean;
  format?: string | null;
  category?: string | null;
}

export interface EditedPerson {
  id: number;
  sex: string;
  private?: boolean;
  names: (EditableName & { id?: number | null })[];
  facts: EditedFact[];
  parents: EditedRelative[];
  spouses: EditedRelative[];
  children: EditedRelative[];
  notes?: EditedNote[];
  citation_count?: number;
  /** The automatic reference number, when numbering is on. */
  auto_reference?: string | number | null;
}

/** The sexes as the select offers them, with the one-letter codes `create_person` reads. */
export const SEXES = [
  { value: "Unknown", code: "U" },
  { value: "Male", code: "M" },
  { value: "Female", code: "F" },
  { value: "Other", code: "O" },
] as const;

export function labelOf(person: EditedPerson): string {
  return personLabel(person);
}

/** The preferred (else first) fact of a tag among a list. */
export function preferredFact<F extends { tag: string; preferred: boolean }>(facts: readonly F[], tag: string): F | undefined {
  const ofTag = facts.filter((fact) => fact.tag === tag);
  return ofTag.find((fact) => fact.preferred) ?? ofTag[0];
}

/** The text of a fact's date field. */
export function factDateText(fact: { date_raw?: string | null } | undefined | null): string {
  return fact?.date_raw ? dateEntryText(fact.date_raw) : "";
}

/** The couple on show: the remembered one when the person is in it, else the first. */
export function shownCouple(person: EditedPerson, relationshipId: number | null): EditedRelative | undefined {
  return person.spouses.find((spouse) => spouse.relationship_id === relationshipId) ?? person.spouses[0];
}

// How far a stored date pins its year down: a bound or a range ("BEF 1870",
// "BET 1790 AND 1800") gives no single year to count an age from, a
// qualified year ("ABT 1798") or a phrase's year only an approximate one.
const OPEN_DATE = /^(?:@#D[^@]*@\s*)?(?:(?:ABT|EST|CAL)\s+)?(?:BEF|AFT|BET|FROM|TO)\b/i;
const APPROXIMATE_DATE = /^(?:@#D[^@]*@\s*)?(?:(?:ABT|EST|CAL)\b|\()/i;

/**
 * Age from the preferred birth and death: D − B, else this year − B up to
 * 100, else none; "Abt. " before it when either year is approximate, and
 * none when either date is a bound or a range.
 */
export function quickAge(
  person: EditedPerson,
  currentYear: number,
  yearOf: (text: string | null | undefined) => number | undefined,
  aboutLabel = "Abt.",
): string {
  const birth = preferredFact(person.facts, "BIRT")?.date_raw?.trim() ?? "";
  const death = preferredFact(person.facts, "DEAT")?.date_raw?.trim() ?? "";
  const born = yearOf(birth);
  if (born === undefined || OPEN_DATE.test(birth) || OPEN_DATE.test(death)) return "";
  const about = APPROXIMATE_DATE.test(birth) || APPROXIMATE_DATE.test(death) ? `${aboutLabel} ` : "";
  const died = yearOf(death);
  if (died !== undefined) return about + String(died - born);
  const age = currentYear - born;
  return age <= 100 ? about + String(age) : "";
}
