// The report dataset: the snapshot prepared once per build with the report's
// privacy choices and scope applied. Every builder reads persons from here,
// so a masked person reads "Private" or "Living" in every report alike, and
// family links run only through couples the report may show.
import { addToGroup } from "./groups";
import { breadthFirst } from "./familyWalk";
import { factDateText } from "../kit/dates";
import { currentYear, personVisibility } from "./livingRule";
import { preferredName } from "./nameForms";
import { printedPlace } from "./reportDates";
import type { ReportSnapshot, SnapshotCouple, SnapshotFactView, SnapshotPerson } from "./reportSnapshot";

type ReportScope = "all" | "immediate" | "ancestors" | "descendants";

export interface DatasetOptions {
  includePrivate: boolean;
  privatizeLiving: boolean;
  scope?: ReportScope;
  nameFilter?: string;
}

interface ParentLink {
  id: number;
  nature: string;
  /** The couple through which the parent is linked. */
  rel: number;
}

export interface ReportPerson {
  id: number;
  name: string;
  listName: string;
  surname: string;
  given: string;
  prefix: string;
  nickname: string;
  sex: string;
  /** The date display of the preferred birth, or null. */
  birth: string | null;
  death: string | null;
  facts: SnapshotFactView[];
  ref: string;
  autoRef: boolean;
  parents: ParentLink[];
  children: number[];
  spouses: number[];
  masked: boolean;
  hidden: boolean;
  /** The snapshot row, for what only some reports read (notes, guid). */
  source: SnapshotPerson;
}

export interface ReportCitation {
  source: string | null;
  page: string | null;
  certainty: number;
}

export interface ReportDataset {
  people: Map<number, ReportPerson>;
  couples: SnapshotCouple[];
  citations: Map<number, ReportCitation[]>;
  included: (id: number) => boolean;
  /** The shown couples a person is a partner in, in stored order. */
  couplesOf: (personId: number) => readonly SnapshotCouple[];
  scoped: boolean;
  includePrivate: boolean;
  /** The included persons in the standard order. */
  ordered: ReportPerson[];
}

/** The preferred fact of a tag, else the first one with it. */
export function preferredFact<F extends { tag: string; preferred: boolean }>(facts: readonly F[], tag: string): F | undefined {
  const tagged = facts.filter((fact) => fact.tag === tag);
  return tagged.find((fact) => fact.preferred) ?? tagged[0];
}

/** The display of a fact's stored date text ("" without one). */
export function factDateDisplay(fact: SnapshotFactView | undefined): string {
  return fact ? factDateText(fact) : "";
}

const words = (...parts: (string | null | undefined)[]) =>
  parts
    .map((part) => (part ?? "").trim())
    .filter((part) => part !== "")
    .join(" ");

/** The name of a person recorded without any name part. */
export const UNNAMED = "(unnamed)";

function reference(facts: readonly SnapshotFactView[], autoReference: string | null): { ref: string; autoRef: boolean } {
  const refn = preferredFact(facts, "REFN");
  if (refn) return { ref: (refn.description ?? "").trim(), autoRef: false };
  return { ref: autoReference ?? "", autoRef: true };
}

// Facts as reports print them: a place with empty parts reads without them.
const printedFacts = (facts: readonly SnapshotFactView[]) => facts.map((fact) => (fact.place ? { ...fact, place: printedPlace(fact.place) } : fact));

function reportPerson(row: SnapshotPerson, options: DatasetOptions, year: number): ReportPerson {
  const visibility = personVisibility(row, options, year);
  const { hidden, masked } = visibility;
  const facts = printedFacts(visibility.facts);
  const name = preferredName(row) ?? {};
  const given = (name.given ?? "").trim();
  const surname = (name.surname ?? "").trim();
  const prefix = (name.prefix ?? "").trim();
  const suffix = (name.suffix ?? "").trim();
  const base = { id: row.id, sex: row.sex, parents: [], children: [], spouses: [], masked, hidden, source: row };
  if (masked) {
    const label = hidden ? "Private" : "Living";
    return { ...base, name: label, listName: label, surname: "", given: "", prefix: "", nickname: "", birth: null, death: null, facts: [], ref: "", autoRef: false };
  }
  const rest = words(prefix, given, suffix);
  // A person recorded without any name reads as the People index and the charts show them.
  const unnamed = !rest && !surname;
  const birth = factDateDisplay(preferredFact(facts, "BIRT")) || null;
  const death = factDateDisplay(preferredFact(facts, "DEAT")) || null;
  return {
    ...base,
    name: unnamed ? UNNAMED : words(prefix, given, surname, suffix),
    listName: unnamed ? UNNAMED : surname && rest ? `${surname}, ${rest}` : surname || rest,
    surname,
    given,
    prefix,
    nickname: (name.nickname ?? "").trim(),
    birth,
    death,
    facts,
    ...reference(facts, row.auto_reference),
  };
}

function linkFamilies(people: Map<number, ReportPerson>, coupleIds: Set<number>, includePrivate: boolean): void {
  const shown = (link: { relationship_id: number; link_private: boolean }) =>
    coupleIds.has(link.relationship_id) && (includePrivate || !link.link_private);
  for (const person of people.values()) {
    const row = person.source;
    const seenParents = new Set<string>();
    for (const link of row.parents.filter(shown)) {
      const key = `${link.person.id}:${link.relationship_id}`;
      if (!people.has(link.person.id) || seenParents.has(key)) continue;
      seenParents.add(key);
      person.parents.push({ id: link.person.id, nature: link.nature || "birth", rel: link.relationship_id });
    }
    person.children = [...new Set(row.children.filter(shown).map((link) => link.person.id))].filter((id) => people.has(id));
    person.spouses = [...new Set(row.spouses.filter(shown).map((link) => link.person.id))].filter((id) => people.has(id));
  }
}

function scopeMembers(people: Map<number, ReportPerson>, scope: ReportScope, root: ReportPerson): Set<number> {
  const parentsOf = (id: number) => (people.get(id)?.parents ?? []).map((parent) => parent.id);
  if (scope === "ancestors") return new Set(breadthFirst(root.id, parentsOf).keys());
  if (scope === "descendants") return new Set(breadthFirst(root.id, (id) => people.get(id)?.children ?? []).keys());
  const members = new Set([root.id, ...root.spouses, ...root.children]);
  for (const parent of parentsOf(root.id)) {
    members.add(parent);
    for (const sibling of people.get(parent)?.children ?? []) members.add(sibling);
  }
  return members;
}

// One collator for every comparison: the same order as localeCompare, without
// its per-call set-up, which dominates sorting a whole tree.
const collator = new Intl.Collator();

/** Texts in the order of localeCompare. */
export const compareText = (a: string, b: string): number => collator.compare(a, b);

// A person without a surname, and one without any name, would sort before
// every named one by the empty text; they go after them, as "[no surname]"
// does in the indexes.
const withoutSurname = (person: ReportPerson) => Number(person.surname === "");
const withoutName = (person: ReportPerson) => Number(person.listName === UNNAMED);

/** Surname, then the list name, then the id; persons without a surname after those with one, "(unnamed)" last. */
export function standardOrder(a: ReportPerson, b: ReportPerson): number {
  return (
    withoutSurname(a) - withoutSurname(b) ||
    compareText(a.surname, b.surname) ||
    withoutName(a) - withoutName(b) ||
    compareText(a.listName, b.listName) ||
    a.id - b.id
  );
}

export function prepareReportDataset(
  snapshot: ReportSnapshot,
  rootId: number | null,
  options: DatasetOptions,
  year: number = currentYear(),
): ReportDataset {
  const { includePrivate } = options;
  const people = new Map(snapshot.people.map((row) => [row.id, reportPerson(row, options, year)]));
  const couples = snapshot.couples
    .filter((couple) => includePrivate || !couple.private)
    .map((couple) => ({ ...couple, facts: printedFacts(includePrivate ? couple.facts : couple.facts.filter((fact) => !fact.private)) }));
  linkFamilies(people, new Set(couples.map((couple) => couple.id)), includePrivate);

  const citations = new Map<number, ReportCitation[]>();
  for (const row of snapshot.citations) {
    const list = citations.get(row.fact_id) ?? [];
    list.push({ source: row.source, page: row.page, certainty: row.certainty });
    citations.set(row.fact_id, list);
  }

  const root = rootId === null ? undefined : people.get(rootId);
  const scope = options.scope ?? "all";
  const members = scope !== "all" && root ? scopeMembers(people, scope, root) : null;
  const filter = (options.nameFilter ?? "").trim().toLowerCase();
  const includedIds = new Set<number>();
  for (const person of people.values()) {
    if (person.hidden || (members && !members.has(person.id))) continue;
    if (filter && !person.listName.toLowerCase().includes(filter)) continue;
    includedIds.add(person.id);
  }
  const ordered = [...includedIds].map((id) => people.get(id)!).sort(standardOrder);
  const byPartner = new Map<number, SnapshotCouple[]>();
  for (const couple of couples)
    for (const id of new Set([couple.person1_id, couple.person2_id]))
      if (id !== null) addToGroup(byPartner, id, couple);
  return {
    people,
    couples,
    citations,
    included: (id) => includedIds.has(id),
    couplesOf: (personId) => byPartner.get(personId) ?? [],
    scoped: members !== null || filter !== "",
    includePrivate,
    ordered,
  };
}
