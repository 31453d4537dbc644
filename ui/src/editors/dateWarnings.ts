// Genealogy checks on a date the user is about to save: dates in the
// future, lives longer than the limit, parents too young or too old or
// already dead, children born out of order, marriages before the limit age
// or after a death. "Unlikely" checks concern the person alone; "related"
// ones compare with relatives and can be turned off on their own.

import { yearOf } from "../kit/dates";
import { readLocal } from "../prefs/localStore";
import type { PersonSummary } from "../persons/personTypes";

export interface WarningLimits {
  unlikely: boolean;
  nonCritical: boolean;
  maxAge: number;
  minParentAge: number;
  maxMotherAge: number;
  maxFatherAge: number;
  minMarriageAge: number;
}

export const DEFAULT_WARNING_LIMITS: WarningLimits = {
  unlikely: true,
  nonCritical: true,
  maxAge: 120,
  minParentAge: 13,
  maxMotherAge: 60,
  maxFatherAge: 80,
  minMarriageAge: 13,
};

const DATE_WARNINGS_KEY = "quorvel-date-warnings";

/** Unlikely-date checks run when the preference is on and the page has not turned them off. */
export function unlikelyWarningsOn(preference: boolean): boolean {
  return preference && readLocal(DATE_WARNINGS_KEY) !== "off";
}

interface WarningFact {
  id: number;
  tag: string;
  date_raw?: string | null;
  preferred?: boolean;
}

interface WarningRelative {
  person: PersonSummary;
  nature?: string | null;
}

export interface WarningPerson {
  sex: string;
  facts: readonly WarningFact[];
  parents?: readonly WarningRelative[];
  children?: readonly WarningRelative[];
}

export interface WarningRequest {
  tag: string;
  dateText: string;
  person: WarningPerson;
  spouse?: PersonSummary | null;
  factId?: number | null;
  currentYear: number;
  limits?: WarningLimits;
}

const byBirth = (relative: WarningRelative) => !relative.nature || relative.nature.toLowerCase() === "birth";
const named = (person: PersonSummary) => (person.display_name ? ` (${person.display_name})` : "");
const childName = (person: PersonSummary) => person.display_name || "A child";

// The year of the person's preferred (else first) other fact of a tag.
function otherFactYear(person: WarningPerson, tag: string, factId: number | null | undefined): number | undefined {
  const others = person.facts.filter((fact) => fact.tag === tag && fact.id !== factId);
  const fact = others.find((each) => each.preferred) ?? others[0];
  return yearOf(fact?.date_raw);
}

function birthWarnings(birth: number, death: number | undefined, request: WarningRequest, limits: WarningLimits) {
  const unlikely: string[] = [];
  const related: string[] = [];
  if (death !== undefined && birth > death) unlikely.push("The birth date occurs after the death date.");
  if (death !== undefined && death - birth > limits.maxAge) unlikely.push(`The age at death is greater than ${limits.maxAge}.`);
  for (const parent of (request.person.parents ?? []).filter(byBirth)) {
    const female = parent.person.sex === "Female";
    const role = female ? "mother" : "father";
    const born = yearOf(parent.person.birth);
    const died = yearOf(parent.person.death);
    const who = `his/her ${role}${named(parent.person)}`;
    if (born !== undefined && born > birth) related.push(`The birth date occurred before ${who} was born.`);
    else if (born !== undefined && birth - born < limits.minParentAge)
      related.push(`The birth date occurred before ${who} was ${limits.minParentAge}.`);
    if (born !== undefined && female && birth - born > limits.maxMotherAge)
      related.push(`The birth date occurred after ${who} was ${limits.maxMotherAge}.`);
    if (born !== undefined && !female && birth - born > limits.maxFatherAge)
      related.push(`The birth date occurred after ${who} was ${limits.maxFatherAge}.`);
    if (died !== undefined && female && died < birth) related.push(`The birth date occurred after ${who} died.`);
    if (died !== undefined && !female && birth > died + 1)
      related.push(`The birth date occurred more than one year after ${who} died.`);
  }
  for (const child of request.person.children ?? []) {
    const born = yearOf(child.person.birth);
    if (born === undefined) continue;
    if (born < birth) related.push(`${childName(child.person)} was born before this person.`);
    else if (born - birth < limits.minParentAge)
      related.push(`${childName(child.person)} was born before this person was ${limits.minParentAge}.`);
  }
  return { unlikely, related };
}

function deathWarnings(death: number, birth: number | undefined, request: WarningRequest, limits: WarningLimits) {
  const unlikely: string[] = [];
  const related: string[] = [];
  if (birth !== undefined && death < birth) unlikely.push("The death date occurs before the birth date.");
  if (birth !== undefined && death - birth > limits.maxAge) unlikely.push(`The age at death is greater than ${limits.maxAge}.`);
  // A father may die before his child is born; a mother may not.
  const lastBirthYear = request.person.sex === "Female" ? death : death + 1;
  for (const child of (request.person.children ?? []).filter(byBirth)) {
    const born = yearOf(child.person.birth);
    if (born !== undefined && born > lastBirthYear) related.push(`${childName(child.person)} was born after this person died.`);
  }
  return { unlikely, related };
}

function marriageWarnings(year: number, birth: number | undefined, death: number | undefined, request: WarningRequest, limits: WarningLimits) {
  const unlikely: string[] = [];
  const spouseBirth = yearOf(request.spouse?.birth);
  const spouseDeath = yearOf(request.spouse?.death);
  if (birth !== undefined && year - birth < limits.minMarriageAge)
    unlikely.push(`Individual was married before the age of ${limits.minMarriageAge}.`);
  if (death !== undefined && year > death) unlikely.push("The marriage occurred after the death date.");
  if (spouseBirth !== undefined && year - spouseBirth < limits.minMarriageAge)
    unlikely.push(`Individual married a spouse who wasn't yet ${limits.minMarriageAge}.`);
  if (spouseDeath !== undefined && year > spouseDeath) unlikely.push("The marriage occurred after the spouse's death.");
  return { unlikely, related: [] as string[] };
}

/** The warnings to show before saving a date; none for a date without a year. */
export function dateWarnings(request: WarningRequest): string[] {
  const limits = request.limits ?? DEFAULT_WARNING_LIMITS;
  const year = yearOf(request.dateText);
  if (year === undefined) return [];
  const { tag, person, factId } = request;
  const birth = tag === "BIRT" ? year : otherFactYear(person, "BIRT", factId);
  const death = tag === "DEAT" ? year : otherFactYear(person, "DEAT", factId);
  const unlikely: string[] = [];
  const related: string[] = [];
  if (year > request.currentYear) unlikely.push("The date is in the future.");
  const found =
    tag === "BIRT"
      ? birthWarnings(year, death, request, limits)
      : tag === "DEAT"
        ? deathWarnings(year, birth, request, limits)
        : tag === "MARR"
          ? marriageWarnings(year, birth, death, request, limits)
          : { unlikely: [] as string[], related: [] as string[] };
  unlikely.push(...found.unlikely);
  related.push(...found.related);
  if ((tag === "BURI" || tag === "CREM") && death !== undefined && year < death)
    unlikely.push("The burial date occurred before his/her death.");
  if (tag !== "BIRT" && tag !== "DEAT" && tag !== "MARR" && birth !== undefined && year < birth)
    unlikely.push("The date occurred before individual's birth date.");
  const shown = [...(limits.unlikely ? unlikely : []), ...(limits.nonCritical ? related : [])];
  return [...new Set(shown)];
}

const FACT_NAMES: Readonly<Record<string, string>> = {
  BIRT: "Birth",
  DEAT: "Death",
  MARR: "Marriage",
  BURI: "Burial",
  CREM: "Cremation",
};

/** The subject line of the "Check this date" dialog. */
export function warningSubject(
  personLabel: string,
  spouseName: string | null | undefined,
  tag: string,
  factName: string | null | undefined,
  dateText: string,
): string {
  const couple = tag === "MARR" && spouseName ? ` and ${spouseName}` : "";
  const name = factName || FACT_NAMES[tag] || tag;
  return `${personLabel}${couple} — ${name}: ${dateText.trim()}`;
}
