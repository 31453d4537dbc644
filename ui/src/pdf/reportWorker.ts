// The report worker: it holds the tree's data for one open report and
// makes its documents, so that building the dataset and running a long
// report's builder never hold up the window. A build waits one turn before
// it starts, so that a newer build sent meanwhile replaces it.
import { lastReportCsv, printableReport, type ReportBuildRequest, type ReportSource } from "./reportPrinting";

export type ReportWorkerRequest =
  | { type: "data"; source: ReportSource }
  | { type: "build"; id: number; request: ReportBuildRequest }
  | { type: "csv"; id: number };

let source: ReportSource | null = null;
let pending: { id: number; request: ReportBuildRequest } | null = null;

const reply = (message: unknown, transfer: Transferable[] = []) => (self as unknown as Worker).postMessage(message, transfer);
const reason = (error: unknown) => (error instanceof Error ? error.message : String(error));

function runPending(): void {
  const build = pending;
  pending = null;
  if (!build) return;
  try {
    if (!source) throw new Error("The report has no data.");
    const made = printableReport(source, build.request);
    const opening = made.opening ? [made.opening.buffer] : [];
    reply({ id: build.id, summary: made.summary, document: made.document, opening: made.opening }, [made.document.buffer, ...opening]);
  } catch (error) {
    reply({ id: build.id, error: reason(error) });
  }
}

self.onmessage = (event: MessageEvent<ReportWorkerRequest>) => {
  const message = event.data;
  switch (message.type) {
    case "data":
      source = message.source;
      return;
    case "build":
      pending = { id: message.id, request: message.request };
      setTimeout(runPending, 0);
      return;
    case "csv":
      reply({ id: message.id, csv: source ? lastReportCsv(source) : "" });
      return;
  }
};
