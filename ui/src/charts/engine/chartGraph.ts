// The people graph a chart is laid out from: the report snapshot reduced to
// what the chart layouts ask (persons with their name, birth, death and
// years, parent sets, spouses and children), with the report privacy rules
// applied once, so no layout can show what the options keep private.

import { dateFormatOptions, factDateText, type DateFormatOptions } from "../../kit/dates";
import { currentYear, personVisibility, type SnapshotFact } from "../../reports/livingRule";
import { fullName, preferredName, type SnapshotName } from "../../reports/nameForms";
import { printedPlace } from "../../reports/reportDates";
import { chartYears } from "./chartYears";

export interface ChartFact extends SnapshotFact {
  preferred?: boolean;
  place?: string | null;
}

export interface ChartRelativeLink {
  person: { id: number };
  relationship_id: number;
  side?: string | null;
  link_private?: boolean;
}

export interface ChartSnapshotPerson {
  id: number;
  sex?: string | null;
  private?: boolean;
  names: SnapshotName[];
  facts: ChartFact[];
  parents: ChartRelativeLink[];
  spouses: ChartRelativeLink[];
  children: ChartRelativeLink[];
}

interface ChartSnapshotCouple {
  id: number;
  person1_id: number | null;
  person2_id: number | null;
  private?: boolean;
  facts: ChartFact[];
}

/** The part of the `report_snapshot` answer a chart reads. */
export interface ChartSnapshot {
  people: ChartSnapshotPerson[];
  couples: ChartSnapshotCouple[];
  preferred_parents: { child_id: number; relationship_id: number }[];
}

export interface ChartEvent {
  date: string;
  place: string;
}

export interface ChartPerson {
  id: number;
  name: string;
  sex: string;
  birth: ChartEvent;
  death: ChartEvent;
  years: string;
  masked: boolean;
}

interface ParentSet {
  coupleId: number;
  father: number | null;
  mother: number | null;
  preferred: boolean;
}

interface SpouseLink {
  personId: number;
  coupleId: number;
}

export interface ChartGraph {
  person(id: number): ChartPerson | undefined;
  persons(): ChartPerson[];
  parentSets(id: number): ParentSet[];
  parents(id: number): [number | null, number | null];
  preferredSet(id: number): ParentSet | undefined;
  spouses(id: number): SpouseLink[];
  childrenOf(coupleId: number): number[];
  children(id: number): number[];
  soloChildren(id: number): number[];
  siblings(id: number): number[];
  marriage(coupleId: number): ChartEvent;
  /** The snapshot names of a person, for the masking of free text. */
  names(id: number): SnapshotName[];
}

export interface GraphPrivacy {
  includePrivate: boolean;
  privatizeLiving: boolean;
}

const NO_EVENT: ChartEvent = { date: "", place: "" };

function preferredFact(facts: readonly ChartFact[], tag: string): ChartFact | undefined {
  const tagged = facts.filter((fact) => fact.tag === tag);
  return tagged.find((fact) => fact.preferred) ?? tagged[0];
}

function eventOf(fact: ChartFact | undefined, dates: DateFormatOptions): ChartEvent {
  if (!fact) return NO_EVENT;
  return { date: factDateText(fact, dates), place: printedPlace(fact.place ?? "") };
}

function storedDate(fact: ChartFact | undefined): string {
  return fact?.date_raw ?? fact?.date?.display ?? "";
}

function chartPerson(person: ChartSnapshotPerson, privacy: GraphPrivacy, year: number, dates: DateFormatOptions): ChartPerson {
  const sex = person.sex ?? "Unknown";
  const { hidden, facts, masked } = personVisibility(person, privacy, year);
  if (masked) return { id: person.id, name: hidden ? "Private" : "Living", sex, birth: NO_EVENT, death: NO_EVENT, years: "", masked };
  const name = preferredName(person);
  const birth = preferredFact(facts, "BIRT");
  const death = preferredFact(facts, "DEAT");
  return {
    id: person.id,
    name: (name && fullName(name)) || "(unnamed)",
    sex,
    birth: eventOf(birth, dates),
    death: eventOf(death, dates),
    years: chartYears(storedDate(birth), storedDate(death)),
    masked,
  };
}

// Lists keyed by an owner that take each value once, however long they grow.
class UniqueLists<V> {
  private readonly lists = new Map<number, V[]>();
  private readonly seen = new Set<string>();
  constructor(private readonly keyOf: (value: V) => string | number) {}

  add(owner: number, value: V): void {
    const key = `${owner}:${this.keyOf(value)}`;
    if (this.seen.has(key)) return;
    this.seen.add(key);
    const list = this.lists.get(owner);
    if (list) list.push(value);
    else this.lists.set(owner, [value]);
  }

  get(owner: number): V[] {
    return this.lists.get(owner) ?? [];
  }
}

/**
 * The graph of a snapshot. The date options default to the preferences of
 * this page; a worker, which has no preferences, is handed the page's.
 */
export function buildChartGraph(
  snapshot: ChartSnapshot,
  privacy: GraphPrivacy,
  year: number = currentYear(),
  dates: DateFormatOptions = dateFormatOptions(),
): ChartGraph {
  const byId = new Map(snapshot.people.map((person) => [person.id, person]));
  const persons = new Map(snapshot.people.map((person) => [person.id, chartPerson(person, privacy, year, dates)]));
  const couples = new Map(
    snapshot.couples
      .filter((couple) => privacy.includePrivate || !couple.private)
      .map((couple) => [couple.id, { ...couple, facts: privacy.includePrivate ? couple.facts : couple.facts.filter((fact) => !fact.private) }]),
  );
  const counts = (link: ChartRelativeLink) =>
    couples.has(link.relationship_id) && (privacy.includePrivate || !link.link_private) && persons.has(link.person.id);
  const preferredCouple = new Map<number, number>();
  for (const entry of snapshot.preferred_parents) if (!preferredCouple.has(entry.child_id)) preferredCouple.set(entry.child_id, entry.relationship_id);

  const parentSets = new Map<number, ParentSet[]>();
  const spouses = new UniqueLists<SpouseLink>((spouse) => `${spouse.personId}:${spouse.coupleId}`);
  const children = new UniqueLists<number>((child) => child);
  const coupleChildren = new UniqueLists<number>((child) => child);
  for (const person of snapshot.people) {
    const sets: ParentSet[] = [];
    for (const link of person.parents.filter(counts)) {
      let set = sets.find((candidate) => candidate.coupleId === link.relationship_id);
      if (!set) sets.push((set = { coupleId: link.relationship_id, father: null, mother: null, preferred: false }));
      const parent = link.person.id;
      const female = link.side === "mother" || (link.side !== "father" && byId.get(parent)?.sex === "Female");
      const [slot, other] = female ? (["mother", "father"] as const) : (["father", "mother"] as const);
      if (set[slot] === null) set[slot] = parent;
      else if (set[other] === null) set[other] = parent;
    }
    const preferred = sets.find((set) => set.coupleId === preferredCouple.get(person.id)) ?? sets[0];
    if (preferred) preferred.preferred = true;
    parentSets.set(person.id, sets);
    for (const link of person.spouses.filter(counts)) {
      spouses.add(person.id, { personId: link.person.id, coupleId: link.relationship_id });
    }
    for (const link of person.children.filter(counts)) {
      children.add(person.id, link.person.id);
      coupleChildren.add(link.relationship_id, link.person.id);
    }
  }

  const preferredSet = (id: number) => parentSets.get(id)?.find((set) => set.preferred);
  const graph: ChartGraph = {
    person: (id) => persons.get(id),
    persons: () => [...persons.values()],
    parentSets: (id) => parentSets.get(id) ?? [],
    parents: (id) => {
      const set = preferredSet(id);
      return set ? [set.father, set.mother] : [null, null];
    },
    preferredSet,
    spouses: (id) => spouses.get(id),
    childrenOf: (coupleId) => coupleChildren.get(coupleId),
    children: (id) => children.get(id),
    soloChildren: (id) => {
      const listed = new Set(graph.spouses(id).flatMap((spouse) => graph.childrenOf(spouse.coupleId)));
      return graph.children(id).filter((child) => !listed.has(child));
    },
    siblings: (id) => {
      const set = preferredSet(id);
      return set ? graph.childrenOf(set.coupleId).filter((child) => child !== id) : [];
    },
    marriage: (coupleId) => {
      const couple = couples.get(coupleId);
      if (!couple) return NO_EVENT;
      const partners = [couple.person1_id, couple.person2_id];
      if (partners.some((partner) => partner !== null && persons.get(partner)?.masked)) return NO_EVENT;
      return eventOf(preferredFact(couple.facts, "MARR"), dates);
    },
    names: (id) => byId.get(id)?.names ?? [],
  };
  return graph;
}
