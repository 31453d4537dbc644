// What the family pane writes for the selected person and the spouse on
// show: the parents as one link, the spouse's parents, the spouse with
// years, the marriage line and the children of that couple. Kept apart
// from the pane so both interfaces read the same rows.
import { formatDate, lifeSpan } from "../../kit/dates";
import { placeForDisplay } from "../../geo/placeDisplay";
import type { ParentEntry, PersonSummary } from "../../persons/personTypes";
import { parentsMaleFirst, preferredParentSet } from "../../persons/relationshipLabels";

/** A detail's fact as the pane reads it: the stored date text and place. */
export interface PaneFact {
  tag: string;
  date_raw?: string | null;
  place?: string | null;
  preferred?: boolean | null;
}

export interface ParentsLink {
  /** The parents' names joined " and ". */
  names: string;
  /** The person the link goes to: the father, else the first parent. */
  goTo: number;
  /** The classic short form: "↖" and the first words, father side first, joined " & ". */
  short: string;
}

const nameOf = (person: PersonSummary) => person.display_name || "(unnamed)";

/** The preferred parent set as the pane's one link, or null without parents. */
export function parentsLink(parents: readonly ParentEntry[]): ParentsLink | null {
  const set = preferredParentSet(parents);
  if (set.length === 0) return null;
  const father = set.find((entry) => entry.person.sex === "Male") ?? set[0]!;
  const firstWords = parentsMaleFirst(set).map((entry) => nameOf(entry.person).split(/\s+/)[0]);
  return { names: set.map((entry) => nameOf(entry.person)).join(" and "), goTo: father.person.id, short: `↖ ${firstWords.join(" & ")}` };
}

/** The preferred (else first) fact of a tag. */
export function preferredOfTag<F extends PaneFact>(facts: readonly F[], tag: string): F | undefined {
  const ofTag = facts.filter((fact) => fact.tag === tag);
  return ofTag.find((fact) => fact.preferred) ?? ofTag[0];
}

/** Birth and death years joined " – ": from the detail's facts when read, else the link's dates. */
export function spouseYears(spouse: PersonSummary, facts: readonly PaneFact[] | null): string {
  if (facts) return lifeSpan(preferredOfTag(facts, "BIRT")?.date_raw, preferredOfTag(facts, "DEAT")?.date_raw);
  return lifeSpan(spouse.birth, spouse.death);
}

/** "date in place" of a fact, either part left out when missing. */
export function dateInPlace(fact: PaneFact | undefined, homeCountry: string): string {
  if (!fact) return "";
  const date = fact.date_raw ? formatDate(fact.date_raw) : "";
  return [date, placeForDisplay(fact.place, homeCountry)].filter((part) => part !== "").join(" in ");
}

/** The marriage line: the first MARR fact's date and place, the couple's status in parentheses; "No details yet" when empty. */
export function marriageLine(facts: readonly PaneFact[], statusLabel: string | null, homeCountry: string): string {
  const line = dateInPlace(facts.find((fact) => fact.tag === "MARR"), homeCountry);
  const status = statusLabel ? `(${statusLabel})` : "";
  return [line, status].filter((part) => part !== "").join(" ") || "No details yet";
}

/** "1 spouse", "2 spouses": the title of the classic spouse menu. */
export function spouseCountTitle(count: number): string {
  return `${count}${count === 1 ? " spouse" : " spouses"}`;
}
