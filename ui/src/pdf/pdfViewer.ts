// The PDF viewer package (pdf.js) with its worker, loaded on first use and
// kept; a failed load is forgotten so the next preview tries again. Fonts in
// a PDF never become script: this pdf.js (6.x) has no evaluation path at all,
// the reason older versions needed `isEvalSupported: false`.
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";

type PdfJs = typeof import("pdfjs-dist");

let viewer: Promise<PdfJs> | null = null;

function loadPdfViewer(): Promise<PdfJs> {
  viewer ??= import("pdfjs-dist")
    .then((pdfjs) => {
      pdfjs.GlobalWorkerOptions.workerSrc = workerUrl;
      return pdfjs;
    })
    .catch((error: unknown) => {
      viewer = null;
      throw error;
    });
  return viewer;
}

export async function openPdf(bytes: Uint8Array) {
  const pdfjs = await loadPdfViewer();
  // pdf.js takes the bytes it is given over to its worker: it gets a copy.
  return pdfjs.getDocument({ data: bytes.slice() }).promise;
}
