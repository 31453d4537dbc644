// The layout worker: one document definition in, its PDF bytes and anchor
// pages out, so that a long report never holds up the window.
import type { PdfDefinition } from "./pdfDefinition";
import { layoutPdf, loadPdfEngine } from "./pdfEngine";

interface Request {
  id: number;
  /** None to load the builder and its fonts ahead of the first document. */
  definition?: PdfDefinition;
}

self.onmessage = async (event: MessageEvent<Request>) => {
  const { id, definition } = event.data;
  try {
    if (!definition) {
      await loadPdfEngine();
      return;
    }
    const result = await layoutPdf(definition);
    const bytes = result.bytes.slice();
    (self as unknown as Worker).postMessage({ id, bytes, anchorPages: result.anchorPages }, [bytes.buffer]);
  } catch (error) {
    (self as unknown as Worker).postMessage({ id, error: error instanceof Error ? error.message : String(error) });
  }
};
