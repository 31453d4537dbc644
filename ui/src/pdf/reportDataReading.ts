// Reading the data a printed report needs through any way of calling the
// back end: the window's bridge, or a worker's own requests with the
// window's token (workerCalls), so that a worker can read the tree itself
// instead of being handed a copy by the window. It imports nothing of the
// window's, so workers can use it.
import type { ReportData, ReportSnapshot, SourceRow } from "../reports/reportSnapshot";

/** Calls one back-end command with its arguments and resolves with its result. */
export type CommandCall = (command: string, args: Record<string, unknown>) => Promise<unknown>;

interface BibliographyRow {
  source_id: number;
  category?: string | null;
  text?: string | null;
}

const nonBlank = (value: string | null | undefined) => (value && value.trim() !== "" ? value : undefined);

/** The tree's snapshot with the supplement parts asked for and, for sources, each source's bibliography entry and category. */
export async function readReportData(parts: readonly string[], call: CommandCall): Promise<ReportData> {
  const wanted = [...new Set(parts)].sort();
  const snapshot = (await call("report_snapshot", {})) as ReportSnapshot;
  const supplement = wanted.length > 0 ? ((await call("report_supplement", { parts: wanted })) as Partial<ReportData>) : {};
  const data: ReportData = { ...snapshot, ...supplement };
  if (!wanted.includes("sources") || !data.sources) return data;
  // A tree whose bibliography cannot be made still prints its sources by their own parts.
  const bibliography = ((await call("source_bibliography", {}).catch(() => [])) ?? []) as BibliographyRow[];
  const bySource = new Map(bibliography.map((row) => [row.source_id, row]));
  const sources = data.sources.map((source): SourceRow => {
    const entry = bySource.get(source.id);
    const text = nonBlank(entry?.text);
    const category = nonBlank(entry?.category);
    return { ...source, ...(text ? { bibliography: text } : {}), ...(category ? { category } : {}) };
  });
  return { ...data, sources };
}

/** A worker's calls: the program's web host's requests, named by the window's token. */
export function workerCalls(token: string): CommandCall {
  return async (command, args) => {
    const response = await fetch(`/ipc/${encodeURIComponent(command)}`, {
      method: "POST",
      headers: { "Quorvel-Window": token, "Content-Type": "application/json" },
      body: JSON.stringify(args),
    });
    const body: unknown = await response.json();
    if (!response.ok) throw new Error(typeof body === "string" ? body : `${command} failed (${response.status})`);
    return body;
  };
}
