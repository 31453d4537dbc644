// The close family a report starts from: a person's preferred parents,
// father first, and the preferred couple with the roles its partners take
// in the Family Group Sheet and the Family View.
import type { ReportDataset, ReportPerson } from "./reportDataset";
import type { SnapshotCouple } from "./reportSnapshot";

export interface ParentPair {
  father: ReportPerson | null;
  mother: ReportPerson | null;
}

/** The parents of the preferred parent set (else the first), father then mother. */
export function preferredParents(dataset: ReportDataset, person: ReportPerson): ParentPair {
  const preferredLink = person.source.parents.find((link) => link.preferred && person.parents.some((parent) => parent.rel === link.relationship_id));
  const rel = preferredLink?.relationship_id ?? person.parents[0]?.rel;
  const members = person.parents.filter((parent) => parent.rel === rel);
  const pair: ParentPair = { father: null, mother: null };
  const unplaced: ReportPerson[] = [];
  for (const member of members) {
    const parent = dataset.people.get(member.id)!;
    const side = person.source.parents.find((link) => link.person.id === member.id && link.relationship_id === rel)?.person.sex ?? parent.sex;
    if (side === "Male" && !pair.father) pair.father = parent;
    else if (side === "Female" && !pair.mother) pair.mother = parent;
    else unplaced.push(parent);
  }
  for (const parent of unplaced) {
    if (!pair.father) pair.father = parent;
    else if (!pair.mother) pair.mother = parent;
  }
  return pair;
}

/** "son of John Hale and Mary Ross", or null without known parents. */
export function parentageRelation(dataset: ReportDataset, person: ReportPerson): string | null {
  const { father, mother } = preferredParents(dataset, person);
  const parents = [father, mother].filter((parent): parent is ReportPerson => parent !== null);
  if (parents.length === 0) return null;
  const word = person.sex === "Male" ? "son" : person.sex === "Female" ? "daughter" : "child";
  return `${word} of ${parents.map((parent) => parent.name).join(" and ")}`;
}

/** The other partner of a couple, or null. */
export function partnerIn(dataset: ReportDataset, couple: SnapshotCouple, person: ReportPerson): ReportPerson | null {
  const partnerId = couple.person1_id === person.id ? couple.person2_id : couple.person1_id;
  return (partnerId !== null && dataset.people.get(partnerId)) || null;
}

export interface PreferredCouple {
  couple: SnapshotCouple | null;
  first: { role: string; person: ReportPerson | null };
  second: { role: string; person: ReportPerson | null };
}

export function preferredCouple(dataset: ReportDataset, person: ReportPerson): PreferredCouple {
  const couples = dataset.couplesOf(person.id);
  const preferredId = person.source.spouses.find((link) => link.preferred)?.relationship_id;
  const couple = couples.find((candidate) => candidate.id === preferredId) ?? couples[0] ?? null;
  const partner = couple ? partnerIn(dataset, couple, person) : null;
  const partnerSex = partner?.sex;
  const manFirst = person.sex === "Male" && (partnerSex === "Female" || !partner);
  const womanFirst = person.sex === "Female" && (partnerSex === "Male" || !partner);
  if (manFirst) return { couple, first: { role: "Husband", person }, second: { role: "Wife", person: partner } };
  if (womanFirst) return { couple, first: { role: "Husband", person: partner }, second: { role: "Wife", person } };
  return { couple, first: { role: "Partner", person }, second: { role: "Partner", person: partner } };
}

/** The couple's names joined by " and ", the subtitle of the family reports. */
export function coupleNames(pair: PreferredCouple): string {
  return [pair.first.person, pair.second.person]
    .filter((person): person is ReportPerson => person !== null)
    .map((person) => person.name)
    .join(" and ");
}
