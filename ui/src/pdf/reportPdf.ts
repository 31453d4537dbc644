// A report document made into PDF bytes: the pictures it shows loaded into
// the page's picture cache under the slot "report", the definition built
// (twice when a name index needs the pages its entries landed on) and laid
// out by the PDF builder off the main thread.
import type { ReportDocument } from "../reports/reportDocument";
import { makeWithPageNumbers, pdfBytes, loadPdfBuilder, type PdfResult } from "./pdfBuilder";
import { createPictureCache } from "./pictureCache";
import { buildReportDocument, type PdfOptions } from "./reportDefinition";
import { loadReportPicture } from "./reportPicture";

export type { PdfOptions } from "./reportDefinition";

const cache = createPictureCache((id) => loadReportPicture(id));

export const { openPictureSlot, releasePictureSlot, loadPicture, loadReportPictures } = cache;

export async function reportPdfBytes(document: ReportDocument, options: PdfOptions, now: Date, choices: { signal?: AbortSignal } = {}): Promise<Uint8Array> {
  const slot = openPictureSlot("report");
  const [pictures] = await Promise.all([loadReportPictures([document], slot), loadPdfBuilder()]);
  const hasIndex = document.blocks.some((block) => block.type === "nameIndex");
  const result: PdfResult = await makeWithPageNumbers(
    (pageNumbers) => buildReportDocument(document, options, now, { pictures, ...(pageNumbers ? { pageNumbers } : {}) }),
    (definition) => pdfBytes(definition, choices),
    hasIndex,
  );
  return result.bytes;
}
