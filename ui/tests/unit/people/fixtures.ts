// Small persons and trees shared by the people and chart tests.
import type { NameIndexParts } from "../../../src/persons/indexLabels";
import type { AncestorNode, PersonSummary } from "../../../src/persons/personTypes";

let nextId = 100;

export function person(name: string, sex = "Unknown", birth?: string, death?: string): PersonSummary {
  nextId += 1;
  return { id: nextId, display_name: name, sex, birth: birth ?? null, death: death ?? null };
}

export function ancestor(who: PersonSummary, parents: AncestorNode[] = [], slot?: string): AncestorNode {
  return { person: who, parents, slot: slot ?? null };
}

/** The name parts of a person: none but those given. */
export const partsOf = (id: number, change: Partial<NameIndexParts>): NameIndexParts => ({
  id,
  sex: "M",
  given: null,
  surname: null,
  prefix: null,
  title: null,
  suffix: null,
  nickname: null,
  aka_fact: null,
  married_surname: null,
  alternates: [],
  ...change,
});
