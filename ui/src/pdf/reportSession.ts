// The window's side of the report worker: the tree's data is posted to it
// once when a report opens, then each build sends only the options and
// gets back the encoded document and its summary. A build cancelled by a
// newer one rejects with BUILD_CANCELLED at once and stops its worker.
// Where there is no worker the same work runs in the page.
import { BUILD_CANCELLED } from "./pdfBuilder";
import type { ResearchTask } from "../records/taskView";
import { lastReportCsv, printableReport, type PrintableReport, type ReportBuildRequest, type ReportSource } from "./reportPrinting";
import type { ReportData } from "../reports/reportSnapshot";
import type { ReportWorkerRequest } from "./reportWorker";

export type { ReportSummary } from "./reportPrinting";

export interface ReportSession {
  build: (request: ReportBuildRequest, signal?: AbortSignal) => Promise<PrintableReport>;
  /** The CSV of the last document built. */
  csv: () => Promise<string>;
  close: () => void;
}

interface Reply {
  id: number;
  summary?: PrintableReport["summary"];
  document?: Uint8Array;
  opening?: Uint8Array;
  csv?: string;
  error?: string;
}

const cancelled = () => new Error(BUILD_CANCELLED);

function pageSession(source: ReportSource): ReportSession {
  return {
    build: async (request, signal) => {
      if (signal?.aborted) throw cancelled();
      const made = printableReport(source, request);
      if (signal?.aborted) throw cancelled();
      return made;
    },
    csv: async () => lastReportCsv(source),
    close: () => {},
  };
}

export function openReportSession(data: ReportData, tasks: readonly ResearchTask[]): ReportSession {
  const source: ReportSource = { data, tasks };
  if (typeof Worker === "undefined") return pageSession(source);
  const waiting = new Map<number, { resolve: (reply: Reply) => void; reject: (error: Error) => void }>();
  let nextId = 1;
  let failure: Error | null = null;
  let worker: Worker;

  const rejectWaiting = (error: Error) => {
    for (const entry of waiting.values()) entry.reject(error);
    waiting.clear();
  };
  const start = () => {
    worker = new Worker(new URL("./reportWorker.ts", import.meta.url), { type: "module" });
    worker.onmessage = (event: MessageEvent<Reply>) => {
      const entry = waiting.get(event.data.id);
      if (!entry) return;
      waiting.delete(event.data.id);
      if (event.data.error !== undefined) entry.reject(new Error(event.data.error));
      else entry.resolve(event.data);
    };
    worker.onerror = (event) => {
      failure = new Error(event.message || "The report builder stopped.");
      rejectWaiting(failure);
    };
    worker.postMessage({ type: "data", source: { data, tasks } } satisfies ReportWorkerRequest);
  };
  start();

  const ask = (message: ReportWorkerRequest & { id: number }) =>
    new Promise<Reply>((resolve, reject) => {
      if (failure) return reject(failure);
      waiting.set(message.id, { resolve, reject });
      worker.postMessage(message);
    });

  return {
    build: async (request, signal) => {
      if (signal?.aborted) throw cancelled();
      const id = nextId++;
      // A builder cannot be interrupted once it runs, so a cancelled build
      // takes its worker down and a fresh one gets the tree's data.
      const onAbort = () => {
        worker.terminate();
        rejectWaiting(cancelled());
        start();
      };
      signal?.addEventListener("abort", onAbort, { once: true });
      try {
        const reply = await ask({ type: "build", id, request });
        return { summary: reply.summary!, document: reply.document!, ...(reply.opening ? { opening: reply.opening } : {}) };
      } finally {
        signal?.removeEventListener("abort", onAbort);
      }
    },
    csv: async () => (await ask({ type: "csv", id: nextId++ })).csv ?? "",
    close: () => {
      worker.terminate();
      rejectWaiting(cancelled());
    },
  };
}
