// The Marriage Report: every couple with a partner in the report, husband
// first, with the marriage date, its citations and the couple's kind where
// it says more than an ongoing marriage.
import { coupleSummary } from "../persons/relationshipLabels";
import { dateSortKey, reportLifeSpan } from "./reportDates";
import { compareText, factDateDisplay, preferredFact, standardOrder, type ReportPerson } from "./reportDataset";
import type { ReportBlock, TableRow } from "./reportDocument";
import { SourceEndnotes } from "./sourceEndnotes";
import { bandTable, type ColumnSpec } from "./reportTables";
import { cellText, joinParts, muted, type ReportCell, type Run } from "./richText";
import type { BuildInput, BuiltContent } from "./reportBuilder";
import type { SnapshotCouple } from "./reportSnapshot";

interface MarriageRow {
  husband: ReportPerson | null;
  wife: ReportPerson | null;
  key: number;
  /** The row's texts, the last tie-break. */
  text: string;
  row: TableRow;
}

const partnerCell = (person: ReportPerson | null): ReportCell => (person ? { text: joinParts([person.listName, [muted(reportLifeSpan(person))]]) } : "");

// The couple's kind, shown only where it says more than an ongoing marriage.
function coupleKind(couple: SnapshotCouple, husband: ReportPerson | null, wife: ReportPerson | null): string {
  if (!husband || !wife) return "";
  const label = coupleSummary(couple.status, couple.nature);
  return label === "Spouse - Ongoing" || label.endsWith("Unknown") ? "" : label;
}

function marriageRow(input: BuildInput, couple: SnapshotCouple, endnotes: SourceEndnotes): MarriageRow | null {
  const { dataset, options } = input;
  const partners = [couple.person1_id, couple.person2_id].map((id) => (id === null ? null : dataset.people.get(id) ?? null));
  if (!partners.some((partner) => partner !== null && dataset.included(partner.id))) return null;
  const [husband, wife] = partners[1]?.sex === "Male" && partners[0]?.sex !== "Male" ? [partners[1], partners[0]!] : [partners[0]!, partners[1]!];
  const marriage = partners.some((partner) => partner?.masked) ? undefined : preferredFact(couple.facts, "MARR");
  const mark = marriage && options.includeSources ? endnotes.superscript(dataset.citations.get(marriage.id)) : null;
  const date: Run[] = joinParts([factDateDisplay(marriage)]);
  if (mark) date.push(mark);
  const kindLabel = coupleKind(couple, husband, wife);
  const dateCell: ReportCell = kindLabel ? { text: date, sub: kindLabel } : { text: date };
  const cells = [partnerCell(husband), partnerCell(wife), dateCell, (marriage?.place ?? "").trim()];
  return { husband, wife, key: dateSortKey(marriage?.date_raw), text: cells.map((cell) => cellText(cell)).join("\t"), row: { cells } };
}

const byPerson = (a: ReportPerson | null, b: ReportPerson | null) => (a && b ? standardOrder(a, b) : Number(a === null) - Number(b === null));

export function buildMarriageReport(input: BuildInput): BuiltContent {
  const { dataset, kindId, options } = input;
  const endnotes = new SourceEndnotes();
  const rows = dataset.couples
    .map((couple) => marriageRow(input, couple, endnotes))
    .filter((row): row is MarriageRow => row !== null)
    .sort((a, b) => {
      const [first, second] = options.sortByWife ? (["wife", "husband"] as const) : (["husband", "wife"] as const);
      return (
        (options.sortByDate ? a.key - b.key : 0) ||
        byPerson(a[first], b[first]) ||
        byPerson(a[second], b[second]) ||
        a.key - b.key ||
        compareText(a.text, b.text)
      );
    });
  const specs: ColumnSpec[] = [
    ["Husband", "28%"],
    ["Wife", "28%"],
    ["Date", "14%"],
    ["Place", "1fr"],
  ];
  const blocks: ReportBlock[] = [bandTable(kindId, options, specs, rows.map((row) => row.row))];
  const notes = options.includeSources ? endnotes.block() : null;
  if (notes) blocks.push(notes);
  return { blocks };
}
