// The Custom Report: the facts of the chosen types for every person of the
// report, with the facts the person shares with a partner. One fact type
// reads best as one table; several as a section per person.
import { parseReportDate, reportLifeSpan } from "./reportDates";
import { preferredFact, type ReportDataset, type ReportPerson } from "./reportDataset";
import type { ReportBlock, TableRow } from "./reportDocument";
import { dividerOn } from "./reportOptions";
import { factRow, inReportOrder } from "./reportFactRows";
import { personNotes } from "./reportNotes";
import type { ReportData, SnapshotFactView } from "./reportSnapshot";
import { SourceEndnotes } from "./sourceEndnotes";
import { bandTable, type ColumnSpec } from "./reportTables";
import { isBlank } from "./richText";
import type { BuildInput, BuiltContent } from "./reportBuilder";

/** The chosen tags, upper-cased; empty for all facts. */
function chosenTags(factTags: string): string[] {
  return factTags
    .toUpperCase()
    .split(",")
    .map((tag) => tag.trim())
    .filter((tag) => tag !== "");
}

/** The names of the chosen fact types, or "All facts". */
function factTypesSubtitle(data: ReportData, tags: readonly string[]): string {
  if (tags.length === 0) return "All facts";
  const anyFact = (tag: string) =>
    [...data.people.flatMap((person) => person.facts), ...data.couples.flatMap((couple) => couple.facts)].find((fact) => fact.tag === tag);
  return tags.map((tag) => data.factTypes?.find((type) => type.tag === tag)?.name || anyFact(tag)?.name || tag).join(", ");
}

interface ChosenFact {
  fact: SnapshotFactView;
  prefix?: string;
}

function chosenFacts(dataset: ReportDataset, person: ReportPerson, tags: readonly string[]): ChosenFact[] {
  const wanted = (fact: SnapshotFactView) => tags.length === 0 || tags.includes(fact.tag);
  const facts: ChosenFact[] = person.facts.filter(wanted).map((fact) => ({ fact }));
  for (const couple of dataset.couplesOf(person.id)) {
    const partnerId = couple.person1_id === person.id ? couple.person2_id : couple.person1_id;
    const partner = partnerId === null ? undefined : dataset.people.get(partnerId);
    if (!partner || partner.masked) continue;
    facts.push(...couple.facts.filter(wanted).map((fact) => ({ fact, prefix: `with ${partner.name}` })));
  }
  return inReportOrder(facts);
}

export function buildCustomReport(input: BuildInput): BuiltContent {
  const { data, dataset, kindId, options } = input;
  const tags = chosenTags(options.factTags);
  const endnotes = options.includeSources ? new SourceEndnotes() : null;
  const people = dataset.ordered
    .map((person) => ({ person, facts: chosenFacts(dataset, person, tags) }))
    .filter((entry) => entry.facts.length > 0);
  const blocks: ReportBlock[] = [];
  if (tags.length === 1) {
    const factRows = people.flatMap(({ person, facts }) =>
      facts.map(({ fact, prefix }) => ({ person, row: factRow(fact, { dataset, birth: null, endnotes, ...(prefix ? { prefix } : {}) }) })),
    );
    const described = factRows.some(({ row }) => !isBlank(row.description));
    const rows = factRows.map(({ person, row }): TableRow => {
      const cells = [person.listName, { text: row.date }, { text: row.place }];
      return { personId: person.id, cells: described ? [...cells, { text: row.description }] : cells };
    });
    const specs: ColumnSpec[] = [
      ["Name", "1.2fr"],
      ["Date", "110px"],
      ["Place", "1.6fr"],
    ];
    if (described) specs.push(["Description", "1fr"]);
    blocks.push(bandTable(kindId, options, specs, rows));
  } else {
    for (const { person, facts } of people) {
      const birth = person.masked ? null : parseReportDate(preferredFact(person.facts, "BIRT")?.date_raw);
      const heading: ReportBlock = { type: "heading", level: 2, text: person.listName, sub: reportLifeSpan(person), personId: person.id };
      if (dividerOn(kindId, options)) heading.rule = true;
      blocks.push(heading);
      blocks.push({
        type: "factGrid",
        rows: facts.map(({ fact, prefix }) => factRow(fact, { dataset, birth, endnotes, ...(prefix ? { prefix } : {}) })),
        description: true,
      });
      const notes = options.includeNotes ? personNotes(person, dataset.includePrivate) : [];
      if (notes.length > 0) blocks.push({ type: "narrative", serif: true, items: notes });
    }
  }
  const sources = endnotes?.block();
  if (sources) blocks.push(sources);
  return { blocks, subtitle: factTypesSubtitle(data, tags) };
}
