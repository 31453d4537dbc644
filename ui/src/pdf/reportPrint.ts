// Printing a report: one picture cache for the whole page, the "report"
// slot pinning the pictures of the document being printed, and the PDF
// bytes made from the document with those pictures.
import type { ReportDocument } from "../reports/reportDocument";
import { jpegPicture } from "./jpegPicture";
import type { PdfPicture } from "./pdfWriter";
import { createPictureCache } from "./pictureCache";
import { reportPdfBytes, type PdfOptions } from "./reportPdf";
import { loadReportPicture } from "./reportPicture";

const cache = createPictureCache((id) => loadReportPicture(id));

export const { openPictureSlot, releasePictureSlot, loadPicture, loadReportPictures } = cache;

/** The PDF of a report document, its pictures loaded first (a missing one prints as unavailable). */
export async function printReportPdf(document: ReportDocument, options: PdfOptions, now: Date): Promise<Uint8Array> {
  const slot = openPictureSlot("report");
  const urls = await loadReportPictures([document], slot);
  const pictures = new Map<number, PdfPicture>();
  for (const [id, url] of urls) {
    const picture = jpegPicture(url);
    if (picture) pictures.set(id, picture);
  }
  return reportPdfBytes(document, options, now, pictures);
}
