// A person's families as reports list them: each couple in marriage order
// with the partner and that couple's children in birth order, then any
// children left over as a last group without a couple.
import { dateSortKey } from "./reportDates";
import { preferredFact, type ReportDataset, type ReportPerson } from "./reportDataset";
import type { SnapshotCouple } from "./reportSnapshot";

export interface ReportFamily {
  couple: SnapshotCouple | null;
  partner: ReportPerson | null;
  children: ReportPerson[];
}

const BIRTH_ORDER_TAGS = ["BIRT", "CHR", "BAPM"];

/** The sort key of the birth, else the christening, else the baptism. */
export function birthOrderKey(person: ReportPerson): number {
  for (const tag of BIRTH_ORDER_TAGS) {
    const fact = preferredFact(person.facts, tag);
    if (fact?.date_raw) return dateSortKey(fact.date_raw);
  }
  return Number.MAX_SAFE_INTEGER;
}

const marriageKey = (couple: SnapshotCouple) => dateSortKey(preferredFact(couple.facts, "MARR")?.date_raw);

export function familiesOf(dataset: ReportDataset, person: ReportPerson): ReportFamily[] {
  const spouseOrder = person.source.spouses.map((link) => link.relationship_id);
  const position = (couple: SnapshotCouple) => {
    const index = spouseOrder.indexOf(couple.id);
    return index < 0 ? Number.MAX_SAFE_INTEGER : index;
  };
  const couples = dataset
    .couplesOf(person.id)
    .map((couple, index) => ({ couple, index }))
    .sort((a, b) => marriageKey(a.couple) - marriageKey(b.couple) || position(a.couple) - position(b.couple) || a.index - b.index)
    .map(({ couple }) => couple);

  const visibleChildren = new Set(person.children);
  const listed = new Set<number>();
  const inBirthOrder = (ids: number[]) =>
    ids
      .map((id, index) => ({ child: dataset.people.get(id)!, index }))
      .sort((a, b) => birthOrderKey(a.child) - birthOrderKey(b.child) || a.index - b.index)
      .map(({ child }) => child);

  const families: ReportFamily[] = couples.map((couple) => {
    const partnerId = couple.person1_id === person.id ? couple.person2_id : couple.person1_id;
    const ids = person.source.children
      .filter((link) => link.relationship_id === couple.id && visibleChildren.has(link.person.id) && !listed.has(link.person.id))
      .map((link) => link.person.id);
    for (const id of ids) listed.add(id);
    return { couple, partner: (partnerId !== null && dataset.people.get(partnerId)) || null, children: inBirthOrder([...new Set(ids)]) };
  });
  const rest = person.children.filter((id) => !listed.has(id));
  if (rest.length > 0) families.push({ couple: null, partner: null, children: inBirthOrder(rest) });
  return families;
}
