// The Exact Duplicates Report: persons whose names, sex, birth and death
// agree to the letter, and facts recorded twice on one record. It is for
// review only; nothing is merged or deleted.
import { addToGroup } from "./groups";
import { factDateDisplay, preferredFact, type ReportDataset, type ReportPerson } from "./reportDataset";
import type { ReportBlock, TableRow } from "./reportDocument";
import { ReportRecordLabels } from "./reportRecordLabel";
import type { SnapshotFactView } from "./reportSnapshot";
import { bandTable, dateCell, type ColumnSpec } from "./reportTables";
import type { BuildInput, BuiltContent } from "./reportBuilder";

const REVIEW_HINT = "Review only: nothing is merged or deleted";

const INDIVIDUAL_COLUMNS: ColumnSpec[] = [
  ["Record", "60px"],
  ["Name", "1fr"],
  ["Sex", "55px"],
  ["Birth", "1.2fr"],
  ["Death", "1.2fr"],
];

const FACT_COLUMNS: ColumnSpec[] = [
  ["Fact", "1fr"],
  ["First record", "75px"],
  ["Duplicate", "75px"],
  ["Date and place", "1.4fr"],
  ["Description", "1fr"],
];

const trimmed = (text: string | null | undefined) => (text ?? "").trim();

function eventKey(facts: readonly SnapshotFactView[], tag: string): string[] {
  const fact = preferredFact(facts, tag);
  return [trimmed(fact?.date_raw), trimmed(fact?.place), trimmed(fact?.description)];
}

// The key compares the person's stored birth and death, private facts included.
function personKey(person: ReportPerson): string {
  const facts = person.source.facts;
  return JSON.stringify([person.prefix, person.given, person.surname, person.name, person.sex, ...eventKey(facts, "BIRT"), ...eventKey(facts, "DEAT")]);
}

function eventCell(person: ReportPerson, tag: string) {
  const fact = preferredFact(person.facts, tag);
  return dateCell(factDateDisplay(fact), fact?.place);
}

function duplicateIndividuals(dataset: ReportDataset): TableRow[] {
  const sets = new Map<string, ReportPerson[]>();
  for (const person of dataset.ordered.filter((candidate) => !candidate.masked)) {
    const key = personKey(person);
    addToGroup(sets, key, person);
  }
  return [...sets.values()]
    .filter((set) => set.length >= 2)
    .flatMap((set, index) => [
      { group: true, cells: [{ text: `Set ${index + 1}: ${set[0]!.name}`, sub: `${set.length} records` }] },
      ...set.map((person) => ({
        personId: person.id,
        cells: [`#${person.id}`, person.listName, person.sex === "Unknown" ? "" : person.sex, eventCell(person, "BIRT"), eventCell(person, "DEAT")],
      })),
    ]);
}

const factKey = (fact: SnapshotFactView) =>
  JSON.stringify([fact.tag, trimmed(fact.date_raw), trimmed(fact.place), trimmed(fact.description), trimmed(fact.status)]);

function repeatedFacts(name: string, facts: readonly SnapshotFactView[]): TableRow[] {
  const first = new Map<string, SnapshotFactView>();
  const rows: TableRow[] = [];
  for (const fact of facts) {
    const key = factKey(fact);
    const earlier = first.get(key);
    if (!earlier) {
      first.set(key, fact);
      continue;
    }
    const details = [trimmed(fact.description), trimmed(fact.status)].filter((part) => part !== "").join(" — ");
    rows.push({ cells: [fact.name, `#${earlier.id}`, `#${fact.id}`, dateCell(factDateDisplay(fact), fact.place), details] });
  }
  return rows.length === 0 ? [] : [{ group: true, cells: [name] }, ...rows];
}

function duplicateFacts(dataset: ReportDataset): TableRow[] {
  const labels = new ReportRecordLabels(dataset);
  const persons = dataset.ordered.filter((person) => !person.masked).flatMap((person) => repeatedFacts(person.name, person.facts));
  const couples = dataset.couples.flatMap((couple) => {
    const label = labels.label({ kind: "relationship", id: couple.id }, true);
    return label === null ? [] : repeatedFacts(label, couple.facts);
  });
  return [...persons, ...couples];
}

export function buildExactDuplicates(input: BuildInput): BuiltContent {
  const { dataset, kindId, options } = input;
  const individuals = duplicateIndividuals(dataset);
  const facts = duplicateFacts(dataset);
  const individualsTable = bandTable(kindId, options, INDIVIDUAL_COLUMNS, individuals);
  if (individuals.length === 0 && facts.length === 0) return { blocks: [individualsTable] };
  const blocks: ReportBlock[] = [
    { type: "sectionBar", text: "Duplicate individuals", hint: REVIEW_HINT },
    individualsTable,
    { type: "sectionBar", text: "Duplicate facts", hint: REVIEW_HINT },
    bandTable(kindId, options, FACT_COLUMNS, facts),
  ];
  return { blocks };
}
