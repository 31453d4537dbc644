// A report document as a PDF document definition: the page frame (Letter
// paper in the chosen orientation, margins, the running title on later
// pages, the footer with "Page n of m"), the title block, the report's
// message or its blocks, "Nothing to report." when nothing is listed, the
// preparer and, when the footer had to be cut, the whole footer text. The
// title and footer are the document's own, already masked by the privacy
// options: the typed option texts never reach the PDF.
import { blockAnchors, documentItemCount, type ReportDocument } from "../reports/reportDocument";
import type { ReportOptions } from "../reports/reportOptions";
import { footerLine } from "../reports/reportTitle";
import { blockContent } from "./blockContent";
import type { AnchorPages, PdfDefinition, PdfNode } from "./pdfDefinition";
import type { PdfResult } from "./pdfEngine";
import { makeWithPageNumbers } from "./pageNumbers";
import { cutText, pageGeometry, reportStyle, textUnits } from "./reportStyle";

export const PRODUCT_NAME = "Quorvel";
export const NOTHING_TO_REPORT = "Nothing to report.";

export type PdfOptions = Pick<
  ReportOptions,
  "margin" | "orientation" | "fontSize" | "fontFamily" | "printerFriendly" | "titleEveryPage" | "showFooter" | "footer" | "printDate" | "printTime" | "pageNumber"
> & { preparer?: string };

/** What printing reads of a report document (its function stays behind: no clone carries it). */
export type PrintedDocument = Omit<ReportDocument, "shownNames">;

/** A report as the layout worker takes it: what a structured clone can carry. */
export interface ReportRequest {
  /** The document, or its UTF-8 JSON (encodePrintedDocument) as the report worker made it. */
  document: PrintedDocument | Uint8Array;
  options: PdfOptions;
  /** The moment printed in the footer, in milliseconds since 1970. */
  now: number;
  pictures: ReadonlyMap<number, string>;
  /** The document is the opening of a longer one (see openingPages.ts): its footer names no page count. */
  opening?: boolean;
}

/**
 * A printed document as UTF-8 JSON bytes. A long report's document is made
 * in one worker and laid out in another; as bytes it passes through the
 * window as one block, never read there, instead of as a million objects.
 */
export function encodePrintedDocument(document: PrintedDocument): Uint8Array {
  return new TextEncoder().encode(JSON.stringify(document));
}

export function printedDocumentOf(document: PrintedDocument | Uint8Array): PrintedDocument {
  return ArrayBuffer.isView(document) ? (JSON.parse(new TextDecoder().decode(document)) as PrintedDocument) : document;
}

/** A report laid out: built twice when a name index needs the pages its entries landed on. */
export function layoutReport(report: ReportRequest, layoutPdf: (definition: PdfDefinition) => Promise<PdfResult>): Promise<PdfResult> {
  const { options, now, pictures, opening } = report;
  const document = printedDocumentOf(report.document);
  const hasIndex = document.blocks.some((block) => block.type === "nameIndex");
  return makeWithPageNumbers(
    (pageNumbers) => buildReportDocument(document, options, new Date(now), { pictures, ...(pageNumbers ? { pageNumbers } : {}), ...(opening ? { opening } : {}) }),
    layoutPdf,
    hasIndex,
  );
}

export interface BuildChoices {
  /** The pictures by media id, as JPEG data URLs. */
  pictures?: ReadonlyMap<number, string>;
  maxBodyHeight?: number;
  anchorPrefix?: string;
  pageNumbers?: AnchorPages;
  opening?: boolean;
}

export function buildReportDocument(document: PrintedDocument, options: PdfOptions, now: Date, choices: BuildChoices = {}): PdfDefinition {
  const style = reportStyle(options);
  const geometry = pageGeometry(options, style);
  const { palette, sizes, scale, fonts, rules } = style;
  const width = geometry.contentWidth;
  const anchorPrefix = choices.anchorPrefix ?? "";

  const footer = footerLine({ showFooter: options.showFooter, footer: document.footer ?? "", printDate: options.printDate, printTime: options.printTime }, now);
  const footerSize = Math.min(10, sizes.footer);
  const leftLimit = Math.max(12, Math.floor((width * 0.4) / footerSize) * 2 - 8);
  const footerLeft = footer ? cutText(footer.left, leftLimit) : "";
  const footerLines = footer
    ? Math.max(1, ...[footerLeft, footer.right].map((text) => Math.ceil((textUnits(text) * footerSize * 0.5) / (width * 0.4))))
    : 0;
  const footerHeight = footer ? footerLines * footerSize * 1.3 + 12 : 0;

  const runningSize = geometry.runningSize;
  const runningTitle = cutText(document.title, Math.max(12, Math.floor((width * (document.subtitle ? 0.6 : 0.95)) / (runningSize * 0.5))));
  const runningSubtitle = document.subtitle ? cutText(document.subtitle, Math.max(8, Math.floor((width * 0.35) / (runningSize * 0.5)))) : "";

  const bodyHeight = Math.min(choices.maxBodyHeight ?? Infinity, geometry.height - geometry.topMargin - geometry.margin - footerHeight);

  const content: PdfNode[] = [];
  const titleSize = Math.min(32, sizes.title);
  const titleBlock: PdfNode[] = [{ text: document.title, font: fonts.sans, bold: true, color: palette.ink, fontSize: titleSize, lineHeight: 1.05 }];
  if (document.subtitle) titleBlock.push({ text: document.subtitle, font: fonts.sans, fontSize: sizes.subtitle, color: palette.muted, margin: [0, 2, 0, 0] });
  if (document.titleRule) titleBlock.push({ canvas: [{ type: "line", x1: 0, y1: 0, x2: width, y2: 0, lineWidth: rules.heavy, lineColor: palette.rule }], margin: [0, 5, 0, 0] });
  content.push({ stack: titleBlock, margin: [0, 0, 0, 12 * Math.min(1.4, scale)] });
  const firstPageReserve =
    Math.max(1, Math.ceil((textUnits(document.title) * titleSize * 0.55) / width)) * titleSize * 1.25 +
    (document.subtitle ? sizes.subtitle * 1.4 : 0) +
    rules.heavy +
    16;
  if (document.message) content.push({ text: document.message, font: fonts.sans, fontSize: sizes.value, margin: [0, 8, 0, 0] });

  const known = new Set(document.blocks.flatMap(blockAnchors).map((id) => anchorPrefix + id));
  const claimed = new Set<string>();
  const claimAnchor = (id: string | undefined): string | undefined => {
    if (id === undefined) return undefined;
    const full = anchorPrefix + id;
    if (!known.has(full) || claimed.has(full)) return undefined;
    claimed.add(full);
    return full;
  };

  const images: Record<string, string> = {};
  const pictureNames = new Map<number, string>();
  for (const [mediaId, url] of choices.pictures ?? []) {
    const name = `media-${mediaId}`;
    images[name] = url;
    pictureNames.set(mediaId, name);
  }

  if (!document.message) {
    document.blocks.forEach((block, index) => {
      content.push(
        ...blockContent(block, {
          style,
          width,
          bodyHeight,
          first: index === 0,
          firstPageReserve,
          pictures: pictureNames,
          claimAnchor,
          ...(choices.pageNumbers ? { pageNumbers: choices.pageNumbers } : {}),
          anchorPrefix,
        }),
      );
    });
    if (documentItemCount(document) === 0) content.push({ text: NOTHING_TO_REPORT, font: fonts.sans, fontSize: sizes.value, color: palette.muted, margin: [0, 8, 0, 0] });
  }

  const preparer = (options.preparer ?? "").split("\n").map((text) => text.trim()).filter(Boolean);
  if (preparer.length > 0) {
    content.push({
      stack: [
        { text: "Prepared by", font: fonts.sans, bold: true, fontSize: sizes.label + 0.5 * scale },
        ...preparer.map((text) => ({ text, font: fonts.serif, fontSize: sizes.table })),
      ],
      margin: [0, 18 * scale, 0, 0],
      unbreakable: true,
    });
  }
  if (footer && footerLeft !== footer.left) content.push({ text: `Footer: ${footer.left}`, font: fonts.sans, fontSize: sizes.value, margin: [0, 12, 0, 0] });

  const definition: PdfDefinition = {
    info: { title: document.title, creator: PRODUCT_NAME, producer: PRODUCT_NAME },
    pageSize: "LETTER",
    pageOrientation: options.orientation === "landscape" ? "landscape" : "portrait",
    pageMargins: [geometry.margin, geometry.topMargin, geometry.margin, geometry.margin + footerHeight],
    defaultStyle: { font: fonts.body, fontSize: Math.min(18, Math.max(6, options.fontSize)), lineHeight: 1.15, color: palette.ink },
    content,
    frame: {},
  };
  if (Object.keys(images).length > 0) definition.images = images;
  if (options.titleEveryPage) {
    definition.frame!.running = {
      title: runningTitle,
      subtitle: runningSubtitle,
      font: fonts.sans,
      size: runningSize,
      color: palette.muted,
      hairColor: palette.hair,
      hairWidth: rules.hair,
      top: Math.max(6, geometry.topMargin - geometry.runningBandHeight - 8),
      side: geometry.margin,
      width,
    };
  }
  if (footer) {
    definition.frame!.footer = {
      left: footerLeft,
      right: footer.right,
      pageNumber: options.pageNumber,
      ...(choices.opening ? { pageCount: "…" } : {}),
      font: fonts.sans,
      size: footerSize,
      color: palette.muted,
      hairColor: palette.hair,
      hairWidth: rules.hair,
      side: geometry.margin,
      width,
    };
  }
  return definition;
}
