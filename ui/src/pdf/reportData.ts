// The data a printed report reads: the tree's snapshot with the supplement
// parts its kind asked for and, for sources, each source's bibliography
// entry and category.
import { reportSnapshot, reportSupplement, sourceBibliography } from "../api/commands";
import type { ReportData, ReportSnapshot } from "../reports/reportSnapshot";
import type { SourceRow } from "../reports/reportRecordLabel";

interface BibliographyRow {
  source_id: number;
  category?: string | null;
  text?: string | null;
}

const nonBlank = (value: string | null | undefined) => (value && value.trim() !== "" ? value : undefined);

export async function loadReportData(parts: readonly string[]): Promise<ReportData> {
  const wanted = [...new Set(parts)].sort();
  const snapshot = (await reportSnapshot()) as ReportSnapshot;
  const supplement = wanted.length > 0 ? ((await reportSupplement({ parts: wanted })) as Partial<ReportData>) : {};
  const data: ReportData = { ...snapshot, ...supplement };
  if (!wanted.includes("sources") || !data.sources) return data;
  // A tree whose bibliography cannot be made still prints its sources by their own parts.
  const bibliography = ((await sourceBibliography().catch(() => [])) ?? []) as BibliographyRow[];
  const bySource = new Map(bibliography.map((row) => [row.source_id, row]));
  const sources = data.sources.map((source): SourceRow => {
    const entry = bySource.get(source.id);
    const text = nonBlank(entry?.text);
    const category = nonBlank(entry?.category);
    return { ...source, ...(text ? { bibliography: text } : {}), ...(category ? { category } : {}) };
  });
  return { ...data, sources };
}
