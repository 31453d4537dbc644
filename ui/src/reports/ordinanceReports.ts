// The two ordinance reports: the summary grid of the six ordinances per
// person and the detailed list of each recorded ordinance with its date,
// place, status and, for sealings, the spouse.
import { reportLifeSpan } from "./reportDates";
import { factDateDisplay, type ReportDataset, type ReportPerson } from "./reportDataset";
import type { ReportBlock, TableRow } from "./reportDocument";
import type { SnapshotFactView } from "./reportSnapshot";
import { bandTable, type ColumnSpec } from "./reportTables";
import { italic, joinParts, muted, type Run, type TextValue } from "./richText";
import type { BuildInput, BuiltContent } from "./reportBuilder";

const ORDINANCES = [
  { letter: "B", name: "Baptism", tags: ["BAPL"] },
  { letter: "C", name: "Confirmation", tags: ["CONL"] },
  { letter: "I", name: "Initiatory", tags: ["_INIT", "INIL", "WAC", "_WAC"] },
  { letter: "E", name: "Endowment", tags: ["ENDL"] },
  { letter: "P", name: "Sealed to parents", tags: ["SLGC"] },
  { letter: "S", name: "Sealed to spouse", tags: ["SLGS"] },
] as const;

interface OrdinanceFact {
  fact: SnapshotFactView;
  spouse: string | null;
}

// The person's ordinance facts and those of the person's visible couples; none for a masked person.
function ordinanceFacts(dataset: ReportDataset, person: ReportPerson): OrdinanceFact[] {
  if (person.masked) return [];
  const facts: OrdinanceFact[] = person.facts.map((fact) => ({ fact, spouse: null }));
  for (const couple of dataset.couplesOf(person.id)) {
    const partnerId = couple.person1_id === person.id ? couple.person2_id : couple.person1_id;
    const partner = partnerId === null ? undefined : dataset.people.get(partnerId);
    facts.push(...couple.facts.map((fact) => ({ fact, spouse: partner ? partner.name : null })));
  }
  return facts;
}

const statusOf = (fact: SnapshotFactView) => (fact.status ?? "").trim();

const lines = (parts: readonly TextValue[]): Run[] => joinParts(parts, "\n");

function summaryMark(fact: SnapshotFactView): TextValue {
  const status = statusOf(fact);
  if (status) return [italic(status)];
  return factDateDisplay(fact) || [italic("Recorded")];
}

function detailedMark({ fact, spouse }: OrdinanceFact): TextValue {
  const date = factDateDisplay(fact);
  const status = statusOf(fact);
  const main: TextValue = date || (status ? [italic(status)] : [italic("Recorded")]);
  const below = joinParts([(fact.place ?? "").trim(), date && status ? [italic(status)] : "", spouse ? `to ${spouse}` : "", (fact.description ?? "").trim()], " · ");
  return below.length > 0 ? [...joinParts([main]), "\n", ...below] : main;
}

function byOrdinance(facts: readonly OrdinanceFact[]) {
  return ORDINANCES.map((ordinance) => facts.filter(({ fact }) => (ordinance.tags as readonly string[]).includes(fact.tag)));
}

export function buildOrdinanceSummary(input: BuildInput): BuiltContent {
  const { dataset, kindId, options } = input;
  // The summary shows who still lacks an ordinance, so it lists everyone, but
  // a tree with no ordinance recorded at all has nothing to summarise.
  const recorded = (person: ReportPerson) => byOrdinance(ordinanceFacts(dataset, person)).some((column) => column.length > 0);
  if (!dataset.ordered.some(recorded)) return { blocks: [] };
  const rows = dataset.ordered.map((person): TableRow => {
    const spouses = person.spouses.map((id) => dataset.people.get(id)!.listName);
    const cells = byOrdinance(ordinanceFacts(dataset, person)).map((facts) => ({ text: lines(facts.map(({ fact }) => summaryMark(fact))) }));
    return { personId: person.id, cells: [person.listName, reportLifeSpan(person).replace(/^\(|\)$/g, ""), spouses.join("\n"), ...cells] };
  });
  const specs: ColumnSpec[] = [["Name", "20%"], ["Life span", "13%"], ["Spouse", "16%"], ...ORDINANCES.map((ordinance): ColumnSpec => [ordinance.letter, "8.5%"])];
  const legend = ORDINANCES.map((ordinance) => `${ordinance.letter} ${ordinance.name.toLowerCase()}`).join("  ·  ");
  const blocks: ReportBlock[] = [bandTable(kindId, options, specs, rows), { type: "narrative", items: [{ kind: "paragraph", text: [muted(legend)] }] }];
  return { blocks };
}

export function buildOrdinancesReport(input: BuildInput): BuiltContent {
  const { dataset, kindId, options } = input;
  const rows = dataset.ordered.flatMap((person): TableRow[] => {
    const facts = ordinanceFacts(dataset, person);
    const columns = byOrdinance(facts);
    if (columns.every((column) => column.length === 0)) return [];
    const span = reportLifeSpan(person);
    const name = span ? { text: person.listName, sub: span } : { text: person.listName };
    return [{ personId: person.id, cells: [name, ...columns.map((column) => ({ text: lines(column.map(detailedMark)) }))] }];
  });
  const specs: ColumnSpec[] = [["Name", "22%"], ...ORDINANCES.map((ordinance): ColumnSpec => [ordinance.name, "13%"])];
  return { blocks: [{ ...bandTable(kindId, options, specs, rows), divider: "solid", zebra: false }] };
}
