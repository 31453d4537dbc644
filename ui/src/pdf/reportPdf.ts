// A report document made into PDF bytes: the pictures it shows loaded into
// the page's picture cache under the slot "report", the definition built
// (twice when a name index needs the pages its entries landed on) and laid
// out by the PDF builder off the main thread.
import type { ReportDocument } from "../reports/reportDocument";
import type { CellPicture } from "../reports/richText";
import { layout, loadPdfBuilder } from "./pdfBuilder";
import { createPictureCache } from "./pictureCache";
import type { PdfOptions } from "./reportDefinition";
import { loadReportPicture } from "./reportPicture";

export type { PdfOptions } from "./reportDefinition";

const cache = createPictureCache((id) => loadReportPicture(id));

export const { openPictureSlot, releasePictureSlot, loadPicture, loadPictureList } = cache;
const { loadReportPictures } = cache;

export async function reportPdfBytes(document: ReportDocument, options: PdfOptions, now: Date, choices: { signal?: AbortSignal } = {}): Promise<Uint8Array> {
  const slot = openPictureSlot("report");
  const [pictures] = await Promise.all([loadReportPictures([document], slot), loadPdfBuilder()]);
  // The document goes to the worker without its functions; the definition is built there.
  const { title, subtitle, footer, titleRule, blocks, message, rootTitle } = document;
  const printed = { title, titleRule, blocks, rootTitle, ...(subtitle ? { subtitle } : {}), ...(footer ? { footer } : {}), ...(message ? { message } : {}) };
  const result = await layout({ report: { document: printed, options, now: now.getTime(), pictures } }, choices.signal);
  return result.bytes;
}

/**
 * A document the report worker made (its JSON bytes and the pictures it
 * shows) laid out into PDF bytes: the window only loads the pictures, the
 * one thing a worker cannot do, between the document and its layout.
 */
export async function encodedReportPdfBytes(
  document: Uint8Array,
  pictures: readonly CellPicture[],
  options: PdfOptions,
  now: Date,
  choices: { signal?: AbortSignal; opening?: boolean } = {},
): Promise<Uint8Array> {
  const slot = openPictureSlot("report");
  const [loaded] = await Promise.all([loadPictureList(pictures, slot), loadPdfBuilder()]);
  const opening = choices.opening ? { opening: true } : {};
  const result = await layout({ report: { document, options, now: now.getTime(), pictures: loaded, ...opening } }, choices.signal);
  return result.bytes;
}
