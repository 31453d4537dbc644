// The layout worker: a document definition in, its PDF bytes and anchor
// pages out, so that a long report never holds up the window. A report
// comes as its document and options instead: the definition is built here
// too (twice when a name index needs the pages its entries landed on); a
// definition made in another worker comes as its UTF-8 JSON bytes.
import { decodeDefinition, type PdfDefinition } from "./pdfDefinition";
import { layoutPdf, loadPdfEngine } from "./pdfEngine";
import { layoutReport, type ReportRequest } from "./reportDefinition";

interface Request {
  id: number;
  /** Neither: load the builder and its fonts ahead of the first document. */
  definition?: PdfDefinition;
  encoded?: Uint8Array;
  report?: ReportRequest;
}

self.onmessage = async (event: MessageEvent<Request>) => {
  const { id, definition, encoded, report } = event.data;
  try {
    if (!definition && !encoded && !report) {
      await loadPdfEngine();
      return;
    }
    const result = report ? await layoutReport(report, layoutPdf) : await layoutPdf(definition ?? decodeDefinition(encoded!));
    const bytes = result.bytes.slice();
    (self as unknown as Worker).postMessage({ id, bytes, anchorPages: result.anchorPages }, [bytes.buffer]);
  } catch (error) {
    (self as unknown as Worker).postMessage({ id, error: error instanceof Error ? error.message : String(error) });
  }
};
