// A compact way to write the report snapshot of a small tree: persons with
// their birth and death, and couples with their children, from which the
// parent, spouse and child links of every person are derived.

import type { ChartFact, ChartPerson, ChartRelativeLink, ChartSnapshot, ChartSnapshotPerson } from "../../../src/charts/engine/chartGraph";

export interface FixturePerson {
  id: number;
  name?: string;
  sex?: string;
  birth?: string;
  birthPlace?: string;
  death?: string;
  private?: boolean;
  facts?: ChartFact[];
}

export interface FixtureCouple {
  id: number;
  partners: [number | null, number | null];
  children?: number[];
  marriage?: string;
  marriagePlace?: string;
  private?: boolean;
  /** Child links marked private. */
  privateChildren?: number[];
}

const fact = (tag: string, date: string, place = ""): ChartFact => ({ tag, date_raw: date, date: { display: date }, place, preferred: false });

export function snapshotOf(people: FixturePerson[], couples: FixtureCouple[] = [], preferred: ChartSnapshot["preferred_parents"] = []): ChartSnapshot {
  const persons = new Map<number, ChartSnapshotPerson>(
    people.map((person) => {
      const words = (person.name ?? "").split(" ").filter((word) => word !== "");
      const facts = [
        ...(person.birth === undefined ? [] : [fact("BIRT", person.birth, person.birthPlace)]),
        ...(person.death === undefined ? [] : [fact("DEAT", person.death)]),
        ...(person.facts ?? []),
      ];
      const names = words.length === 0 ? [] : [{ given: words.slice(0, -1).join(" "), surname: words.at(-1)!, preferred: true }];
      return [
        person.id,
        { id: person.id, sex: person.sex ?? "Unknown", private: person.private ?? false, names, facts, parents: [], spouses: [], children: [] },
      ];
    }),
  );
  const link = (id: number, relationship_id: number, link_private = false): ChartRelativeLink => ({ person: { id }, relationship_id, side: "", link_private });
  for (const couple of couples) {
    const partners = couple.partners.filter((id): id is number => id !== null);
    for (const partner of partners) {
      for (const other of partners) if (other !== partner) persons.get(partner)?.spouses.push(link(other, couple.id));
      for (const child of couple.children ?? []) {
        const hidden = couple.privateChildren?.includes(child) ?? false;
        persons.get(partner)?.children.push(link(child, couple.id, hidden));
        persons.get(child)?.parents.push(link(partner, couple.id, hidden));
      }
    }
  }
  return {
    people: [...persons.values()],
    couples: couples.map((couple) => ({
      id: couple.id,
      person1_id: couple.partners[0],
      person2_id: couple.partners[1],
      private: couple.private ?? false,
      facts: couple.marriage === undefined ? [] : [fact("MARR", couple.marriage, couple.marriagePlace)],
    })),
    preferred_parents: preferred,
  };
}

/** The chart person of Tom Hale, born in Oakford in 1900, died 1970. */
export const TOM_HALE: ChartPerson = {
  id: 1,
  name: "Tom Hale",
  sex: "Male",
  birth: { date: "1900", place: "Oakford, Kent, England" },
  death: { date: "1970", place: "" },
  years: "1900 - 1970",
  masked: false,
};
