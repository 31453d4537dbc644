// The records the shell reads about the window's persons, in the forms the
// back end answers them, and the texts it shows of them.

export interface PersonName {
  kind: string;
  /** Null when the name has no such part (a person of one name). */
  given: string | null;
  surname: string | null;
  preferred: boolean;
}

interface PersonFact {
  tag: string;
  date: { display?: string } | null;
  date_raw: string;
  preferred: boolean;
}

/** The part of `get_person`'s answer the shell reads. */
export interface PersonDetail {
  id: number;
  names: PersonName[];
  facts: PersonFact[];
  spouses: { relationship_id: number }[];
}

/** A couple to show beside one of its persons. */
export interface CoupleRequest {
  personId: number;
  relationshipId: number;
}

/**
 * The couple relationship on show for the person: the one the screen reports
 * when it is one of the person's own, else the person's first; null without one.
 */
export function coupleOnShow(detail: PersonDetail, reported: number | null): number | null {
  const own = detail.spouses.find((spouse) => spouse.relationship_id === reported) ?? detail.spouses[0];
  return own?.relationship_id ?? null;
}

/** The preferred name, else the first. */
export function preferredName(detail: PersonDetail): PersonName | undefined {
  return detail.names.find((candidate) => candidate.preferred) ?? detail.names[0];
}

/** The preferred name (else the first) as given names and surname, else "Unnamed person". */
export function personName(detail: PersonDetail): string {
  const name = preferredName(detail);
  const text = name ? [name.given, name.surname].filter((part) => part?.trim()).join(" ") : "";
  return text || "Unnamed person";
}

/** The stored date text of the person's preferred (else first) fact of a tag. */
export function factDateText(detail: PersonDetail, tag: string): string | null {
  const facts = detail.facts.filter((fact) => fact.tag === tag);
  const fact = facts.find((each) => each.preferred) ?? facts[0];
  return fact?.date_raw || null;
}

/** The stored birth date text of the person's preferred (else first) birth fact. */
export function birthText(detail: PersonDetail): string | null {
  return factDateText(detail, "BIRT");
}
