// Documented and Undocumented Facts: each person's facts (and those of the
// person's couples) that cite a source, with the citations and their
// ratings, or that cite none, with a box to tick off while researching.
import { ageAtEvent, dateSortKey, parseReportDate, reportLifeSpan } from "./reportDates";
import { factDateDisplay, preferredFact, type ReportCitation, type ReportDataset, type ReportPerson } from "./reportDataset";
import type { FactGridRow, ReportBlock } from "./reportDocument";
import type { SnapshotFactView } from "./reportSnapshot";
import { italic, muted, type Run } from "./richText";
import type { BuildInput, BuiltContent } from "./reportBuilder";

interface OwnedFact {
  fact: SnapshotFactView;
  description: string;
}

// The person's own facts and those of couples whose partner is shown or unknown.
function factsOf(dataset: ReportDataset, person: ReportPerson): OwnedFact[] {
  const own = person.facts.map((fact) => ({ fact, description: (fact.description ?? "").trim() }));
  const shared = dataset
    .couplesOf(person.id)
    .flatMap((couple) => {
      const partnerId = couple.person1_id === person.id ? couple.person2_id : couple.person1_id;
      const partner = partnerId === null ? null : dataset.people.get(partnerId);
      if (partner === undefined || partner?.masked) return [];
      return couple.facts.map((fact) => ({
        fact,
        description: [(fact.description ?? "").trim(), partner ? `with ${partner.name}` : ""].filter((part) => part !== "").join("; "),
      }));
    });
  return [...own, ...shared];
}

function citationNote(number: number, citation: ReportCitation): Run[] {
  const page = (citation.page ?? "").trim();
  return [muted(String(number)), "   ", italic((citation.source ?? "").trim() || "[no source title]"), page ? `, ${page}` : "", "."];
}

const stars = (certainty: number) => Math.min(4, Math.max(0, certainty + 1));

function buildFactsReport(input: BuildInput, documented: boolean): BuiltContent {
  const { dataset, options } = input;
  const blocks: ReportBlock[] = [];
  for (const person of dataset.ordered.filter((candidate) => !candidate.masked)) {
    const kept = factsOf(dataset, person)
      .filter(({ fact }) => (dataset.citations.get(fact.id)?.length ?? 0) > 0 === documented)
      .filter(({ fact }) => !options.preferredOnly || fact.preferred)
      .map((entry, index) => ({ ...entry, index }))
      .sort((a, b) => dateSortKey(a.fact.date_raw) - dateSortKey(b.fact.date_raw) || a.index - b.index);
    if (kept.length === 0) continue;
    const birth = parseReportDate(preferredFact(person.facts, "BIRT")?.date_raw);
    const rows = kept.map(({ fact, description }): FactGridRow => {
      const row: FactGridRow = {
        fact: fact.name,
        date: factDateDisplay(fact),
        age: fact.tag === "BIRT" ? "" : ageAtEvent(birth, parseReportDate(fact.date_raw)),
        place: (fact.place ?? "").trim(),
        description,
      };
      const citations = dataset.citations.get(fact.id) ?? [];
      if (documented) {
        row.notes = citations.map((citation, index) => citationNote(index + 1, citation));
        row.noteStars = citations.map((citation) => stars(citation.certainty));
      } else row.checked = false;
      return row;
    });
    blocks.push({ type: "heading", level: 2, text: person.listName, sub: reportLifeSpan(person), personId: person.id });
    blocks.push(documented ? { type: "factGrid", rows, description: true } : { type: "factGrid", rows, description: true, checkbox: true });
  }
  return { blocks };
}

export const buildDocumentedFacts = (input: BuildInput) => buildFactsReport(input, true);
export const buildUndocumentedFacts = (input: BuildInput) => buildFactsReport(input, false);
