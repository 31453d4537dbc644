// The PDF document builder of every printed output (reports, charts,
// books). What callers make is a document definition (`PdfDefinition`,
// pdfmake's definition as plain data, see pdfDefinition.ts); this module
// lays it out into PDF bytes off the main thread.
//
//   loadPdfBuilder()                 loads pdfmake and the fonts ahead of use
//   pdfBytes(definition, {signal})   → {bytes, anchorPages}; an aborted build
//                                      stops its worker and rejects with
//                                      BUILD_CANCELLED
//   layout({report}, signal)         the same for a report document, whose
//                                      definition is built in the worker too
//   layout({encoded}, signal)        the same for a definition made in another
//                                      worker, as UTF-8 JSON bytes
//   PdfPreview (PdfPreview.tsx)      shows any PDF bytes as pages
//
// Fonts: "Roboto" (normal, bold, italics, bolditalics) and "NotoSerif"
// (the same four), full faces, embedded in every PDF. Letters they lack are
// drawn by the system's Noto faces of their script, loaded for the first
// document that has them (fallbackFonts.ts, printedText.ts). The builder,
// its fonts and the viewer load only when the first PDF is wanted.
import { decodeDefinition, type AnchorPages, type PdfDefinition } from "./pdfDefinition";
import type { PdfResult } from "./pdfEngine";
import type { ReportRequest } from "./reportDefinition";

export type { AnchorPages, PdfDefinition } from "./pdfDefinition";
export type { PdfResult } from "./pdfEngine";

export const BUILD_CANCELLED = "The PDF build was cancelled.";

interface Reply {
  id: number;
  bytes?: Uint8Array;
  anchorPages?: AnchorPages;
  error?: string;
}

const canUseWorker = () => typeof Worker !== "undefined";
const newWorker = () => new Worker(new URL("./pdfWorker.ts", import.meta.url), { type: "module" });

// One warm worker waits for the next build; a build that is cancelled takes
// its worker down with it, so the others' builds go on.
let idle: Worker | null = null;
let nextId = 1;

const takeWorker = (): Worker => {
  const worker = idle ?? newWorker();
  idle = null;
  return worker;
};

const giveBack = (worker: Worker) => {
  if (idle) worker.terminate();
  else idle = worker;
};

export async function loadPdfBuilder(): Promise<void> {
  if (!canUseWorker()) {
    const { loadPdfEngine } = await import("./pdfEngine");
    await loadPdfEngine();
    return;
  }
  if (!idle) {
    idle = newWorker();
    idle.postMessage({ id: 0 });
  }
}

function cancelled(): Error {
  return new Error(BUILD_CANCELLED);
}

/** What the worker is asked to lay out: a definition (as such or as UTF-8 JSON bytes), or a report (see reportPdf.ts). */
export type LayoutRequest = { definition: PdfDefinition } | { encoded: Uint8Array } | { report: ReportRequest };

async function bytesInPage(request: LayoutRequest, signal?: AbortSignal): Promise<PdfResult> {
  const { layoutPdf } = await import("./pdfEngine");
  let result: PdfResult;
  if ("definition" in request) result = await layoutPdf(request.definition);
  else if ("encoded" in request) result = await layoutPdf(decodeDefinition(request.encoded));
  else {
    const { layoutReport } = await import("./reportDefinition");
    result = await layoutReport(request.report, layoutPdf);
  }
  if (signal?.aborted) throw cancelled();
  return result;
}

export function pdfBytes(definition: PdfDefinition, choices: { signal?: AbortSignal } = {}): Promise<PdfResult> {
  return layout({ definition }, choices.signal);
}

/** Lays a request out in a worker (in the page where there is none); an aborted request rejects with BUILD_CANCELLED. */
export function layout(request: LayoutRequest, signal?: AbortSignal): Promise<PdfResult> {
  if (signal?.aborted) return Promise.reject(cancelled());
  if (!canUseWorker()) return bytesInPage(request, signal);
  const worker = takeWorker();
  const id = nextId++;
  return new Promise<PdfResult>((resolve, reject) => {
    const onAbort = () => {
      worker.terminate();
      reject(cancelled());
    };
    signal?.addEventListener("abort", onAbort, { once: true });
    worker.onmessage = (event: MessageEvent<Reply>) => {
      const reply = event.data;
      if (reply.id !== id) return;
      signal?.removeEventListener("abort", onAbort);
      giveBack(worker);
      if (reply.error !== undefined || !reply.bytes) reject(new Error(reply.error ?? "No PDF was made."));
      else resolve({ bytes: reply.bytes, anchorPages: reply.anchorPages ?? new Map() });
    };
    worker.onerror = (event) => {
      signal?.removeEventListener("abort", onAbort);
      worker.terminate();
      reject(new Error(event.message || "The PDF builder stopped."));
    };
    // Bytes move to the worker rather than being copied; the caller is done with them.
    worker.postMessage({ id, ...request }, "encoded" in request ? [request.encoded.buffer] : []);
  });
}
