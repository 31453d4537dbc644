// The choices of the "Evidence supports" field: the person, each of the
// person's facts, a shared fact chosen earlier, and each partnership.

import { givenAndSurname, type NameParts } from "../persons/personDisplay";

export interface EvidenceTarget {
  kind: "person" | "fact" | "relationship";
  id: number;
}

export interface EvidenceChoice {
  target: EvidenceTarget | null;
  label: string;
}

export interface EvidencePerson {
  id: number;
  names?: readonly NameParts[];
  facts: readonly { id: number; name: string; date_raw?: string | null }[];
  spouses: readonly { relationship_id: number; person: { display_name: string } }[];
}

export function evidenceChoices(
  person: EvidencePerson,
  value: EvidenceTarget | null,
  formatDate: (text: string) => string,
): EvidenceChoice[] {
  const choices: EvidenceChoice[] = [
    { target: null, label: "Choose a record…" },
    { target: { kind: "person", id: person.id }, label: `Person: ${givenAndSurname(person)}` },
  ];
  for (const fact of person.facts) {
    const date = fact.date_raw ? formatDate(fact.date_raw) : "";
    choices.push({ target: { kind: "fact", id: fact.id }, label: `${fact.name} · ${date || "undated"}` });
  }
  if (value?.kind === "fact" && !person.facts.some((fact) => fact.id === value.id))
    choices.push({ target: value, label: `Selected shared fact #${value.id}` });
  for (const spouse of person.spouses)
    choices.push({ target: { kind: "relationship", id: spouse.relationship_id }, label: `Partnership with ${spouse.person.display_name}` });
  return choices;
}
